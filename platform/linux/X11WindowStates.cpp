/*
 * Makes a window stay above others and show on every desktop, by one of two routes that depend on
 * whether it is mapped. Before mapping, the wishes are merged into the window's own properties;
 * once it is mapped, they go as client messages to the root window, where the window manager picks
 * them up. The Qt entry point only supplies the connection, the window id and the visibility that
 * chooses the route. No reply from the window manager is awaited.
 */
#include "platform/linux/X11WindowStates.h"

#include "platform/linux/XcbHelpers.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Asks the server for the root of this very window, since a display with several screens has
// several roots. A window that is gone gives no reply and so XCB_WINDOW_NONE.
xcb_window_t root(xcb_connection_t* c, xcb_window_t w) {
    xcb_generic_error_t* error = nullptr;
    Xcb::Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), &error), &std::free);
    std::free(error);
    return r ? r->root : xcb_window_t(XCB_WINDOW_NONE);
}

void askWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, xcb_atom_t type, uint32_t d0, uint32_t d1,
                      uint32_t d2) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = 1;  // from a normal application
    // The two substructure masks deliver the event to the clients that selected them on the root,
    // which is how a window manager receives requests about windows it does not own.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

}  // namespace

void X11WindowStates::keepAboveOnAllDesktops(QWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    keepAboveOnAllDesktops(x11->connection(), static_cast<std::uint32_t>(window->winId()), window->isVisible());
}

void X11WindowStates::keepAboveOnAllDesktops(xcb_connection_t* c, std::uint32_t w, bool mapped) {
    const xcb_atom_t state = Xcb::atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = Xcb::atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = Xcb::atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t desktop = Xcb::atom(c, "_NET_WM_DESKTOP");
    // Checked before anything is sent, so a failed atom lookup never leaves the wishes half
    // applied.
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || above == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return;
    const uint32_t allDesktops = 0xFFFFFFFF;

    if (!mapped) {
        // An unmapped window states its wishes in its own properties; Qt adds the states it
        // manages itself to these when it maps the window.
        std::vector<xcb_atom_t> states = Xcb::property32(c, w, state, XCB_ATOM_ATOM, 64);
        // The replace below overwrites the whole list, so states already present are kept and only
        // absent ones are appended, without duplicates.
        for (xcb_atom_t a : {above, sticky})
            if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()),
                            states.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    } else {
        const xcb_window_t r = root(c, w);
        if (r == XCB_WINDOW_NONE) return;
        // Action 1 adds states, and one message can carry two of them.
        askWindowManager(c, r, w, state, 1, above, sticky);
        askWindowManager(c, r, w, desktop, allDesktops, 0, 0);
    }
    // None of these requests waits for a reply, so they could otherwise stay in xcb's output
    // buffer.
    xcb_flush(c);
}
