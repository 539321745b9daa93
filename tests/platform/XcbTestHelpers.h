#pragma once
// Small xcb steps the X11 tests share, on a connection of the test's own.
#include "platform/linux/XcbHelpers.h"
#include "support/Xvfb.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace xcbtest {

// The first screen's root window.
inline xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A small, unmapped window on the root.
inline xcb_window_t createWindow(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    return w;
}

// Waits until the server has handled every request sent so far.
inline void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace xcbtest
