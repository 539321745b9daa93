#pragma once
// One key combination grabbed for the whole desktop, whichever application is in front.
// Destroying the object releases the combination.
#include <cstdint>
#include <functional>

class GlobalHotKey {
public:
    enum Modifier : unsigned { Shift = 1u << 0, Control = 1u << 1, Alt = 1u << 2, Super = 1u << 3 };

    struct Combination {
        std::uint32_t keysym = 0;  // X11 keysym of the unshifted key, e.g. 0x72 for "r"
        unsigned modifiers = 0;    // Modifier bits that must be held, no more and no fewer
    };

    virtual ~GlobalHotKey() = default;
    // Starts listening; `pressed` runs on the main thread once for each press (never for the
    // key's auto-repeat). False when the combination could not be taken (another program holds
    // it, or there is no desktop to grab it on).
    virtual bool grab(Combination combination, std::function<void()> pressed) = 0;
};
