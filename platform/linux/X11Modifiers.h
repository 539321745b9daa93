#pragma once
// The program's modifier bits on X11: the core protocol's modifier masks (Alt is Mod1 and Super
// is Mod4 on every common keymap), one table for both directions, and the modifier keys.
#include "platform/KeyModifier.h"

#include <X11/keysym.h>

#include <cstdint>
#include <optional>

namespace X11Modifiers {

struct Pair {
    quint32 bit;
    std::uint16_t mask;
};

// ShiftMask, ControlMask, Mod1Mask and Mod4Mask of the core protocol.
inline constexpr Pair table[] = {
    {KeyModifier::Shift, 1u << 0},
    {KeyModifier::Control, 1u << 2},
    {KeyModifier::Alt, 1u << 3},
    {KeyModifier::Super, 1u << 6},
};

inline constexpr std::uint16_t toMask(quint32 modifiers) {
    std::uint16_t m = 0;
    for (const Pair& p : table)
        if (modifiers & p.bit) m |= p.mask;
    return m;
}

inline constexpr quint32 fromMask(unsigned int mask) {
    quint32 m = 0;
    for (const Pair& p : table)
        if (mask & p.mask) m |= p.bit;
    return m;
}

// The modifier bit of a modifier key; 0 for modifier keys outside the four (Caps Lock, AltGr,
// Num Lock); nothing for other keys.
inline constexpr std::optional<quint32> fromKeysym(quint32 keysym) {
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R: return KeyModifier::Shift;
    case XK_Control_L:
    case XK_Control_R: return KeyModifier::Control;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return KeyModifier::Alt;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return KeyModifier::Super;
    case XK_Caps_Lock:
    case XK_Shift_Lock:
    case XK_Num_Lock:
    case XK_Mode_switch:
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift: return 0u;
    default: return std::nullopt;
    }
}

}  // namespace X11Modifiers
