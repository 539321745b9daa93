#include "platform/linux/X11WindowStates.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* ten) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(ten)), ten);
    xcb_generic_error_t* loi = nullptr;
    XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, &loi), &std::free);
    std::free(loi);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t root(xcb_connection_t* c, xcb_window_t w) {
    xcb_generic_error_t* loi = nullptr;
    XcbReply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), &loi), &std::free);
    std::free(loi);
    return r ? r->root : xcb_window_t(XCB_WINDOW_NONE);
}

void guiChoWm(xcb_connection_t* c, xcb_window_t goc, xcb_window_t w, xcb_atom_t loai, uint32_t d0, uint32_t d1,
              uint32_t d2) {
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = loai;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = 1;  // from a normal application
    xcb_send_event(c, 0, goc, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

}  // namespace

void X11WindowStates::keepAboveOnAllDesktops(QWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    keepAboveOnAllDesktops(x11->connection(), static_cast<std::uint32_t>(window->winId()), window->isVisible());
}

void X11WindowStates::keepAboveOnAllDesktops(xcb_connection_t* c, std::uint32_t w, bool mapped) {
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || above == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return;
    const uint32_t moiDesktop = 0xFFFFFFFF;

    if (!mapped) {
        // An unmapped window states its wishes in its own properties; Qt adds the states it
        // manages itself to these when it maps the window.
        std::vector<xcb_atom_t> ds;
        xcb_generic_error_t* loi = nullptr;
        XcbReply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64), &loi), &std::free);
        std::free(loi);
        if (r && r->format == 32) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
            ds.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        for (xcb_atom_t a : {above, sticky})
            if (std::find(ds.begin(), ds.end(), a) == ds.end()) ds.push_back(a);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(ds.size()),
                            ds.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop, XCB_ATOM_CARDINAL, 32, 1, &moiDesktop);
    } else {
        const xcb_window_t goc = root(c, w);
        if (goc == XCB_WINDOW_NONE) return;
        guiChoWm(c, goc, w, state, 1, above, sticky);
        guiChoWm(c, goc, w, desktop, moiDesktop, 0, 0);
    }
    xcb_flush(c);
}
