#pragma once
// Modifier bits, the one set for key events, the keys held now and hot key combinations.
#include <QtGlobal>

namespace KeyModifier {
inline constexpr quint32 Shift = 0x1;
inline constexpr quint32 Control = 0x2;
inline constexpr quint32 Alt = 0x4;    // Option on a Mac keyboard
inline constexpr quint32 Super = 0x8;  // Command on a Mac keyboard
}  // namespace KeyModifier
