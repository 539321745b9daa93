#pragma once
// One key combination grabbed for the whole desktop, whichever application is in front.
// Destroying the object releases the combination.
#include "platform/KeyModifier.h"

#include <cstdint>
#include <functional>

class GlobalHotKey {
public:
    struct Combination {
        std::uint32_t keysym = 0;  // X11 keysym of the unshifted key, e.g. 0x72 for "r"
        quint32 modifiers = 0;     // KeyModifier bits that must be held, no more and no fewer
    };

    virtual ~GlobalHotKey() = default;
    // Starts listening; `pressed` runs on the main thread once for each press (never for the
    // key's auto-repeat). False when the combination could not be taken (another program holds
    // it, or there is no desktop to grab it on).
    virtual bool grab(Combination combination, std::function<void()> pressed) = 0;
};
