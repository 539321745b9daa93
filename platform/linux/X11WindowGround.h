#pragma once
// On X11: the window's background pixel, in the window's own visual (an opaque alpha where it
// has one). The X server paints it into every newly shown or uncovered part at once, without a
// round trip to the program. Nothing on other platforms (Wayland, offscreen).
#include "platform/WindowGround.h"

#include <cstdint>

struct xcb_connection_t;

class X11WindowGround : public WindowGround {
public:
    void setGround(QWindow* window, QColor colour) override;

    // The same for an X window on a connection; false when its visual is not a true-colour one
    // (the pixel would not mean this colour) or the window is gone.
    static bool setGround(xcb_connection_t* c, std::uint32_t window, QColor colour);
};
