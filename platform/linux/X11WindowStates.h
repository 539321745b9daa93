#pragma once
// On X11: _NET_WM_STATE_ABOVE and _NET_WM_STATE_STICKY with _NET_WM_DESKTOP 0xFFFFFFFF
// (all desktops), set on the unmapped window or sent to the window manager for a mapped one.
// Nothing on other platforms (Wayland, offscreen).
#include "platform/WindowStates.h"

#include <cstdint>

struct xcb_connection_t;

class X11WindowStates : public WindowStates {
public:
    void keepAboveOnAllDesktops(QWindow* window) override;

    // The same for an X window on a connection: properties on an unmapped window, requests to
    // the window manager for a mapped one.
    static void keepAboveOnAllDesktops(xcb_connection_t* c, std::uint32_t window, bool mapped);
};
