#include "platform/linux/X11Compositor.h"

#include "platform/linux/XcbHelpers.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace X11Compositor {

bool runs(xcb_connection_t* c, int screen) {
    const xcb_atom_t selection = Xcb::atom(c, ("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (selection == XCB_ATOM_NONE) return false;
    xcb_generic_error_t* error = nullptr;
    const Xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), &error), &std::free);
    std::free(error);
    return owner && owner->owner != XCB_NONE;
}

bool runsForApplication() {
    // The server the windows are on is the one Qt was told to use (DISPLAY or -display).
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display()) return false;
    return runs(x11->connection(), DefaultScreen(x11->display()));
}

}  // namespace X11Compositor
