#include "platform/linux/X11Compositor.h"

#include "platform/linux/XcbHelpers.h"

namespace X11Compositor {

bool runs(const QByteArray& display) {
    int screen = 0;
    xcb_connection_t* c = Xcb::connect(display, &screen);
    if (!c) return false;
    const xcb_atom_t selection = Xcb::atom(c, ("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    bool owned = false;
    if (selection != XCB_ATOM_NONE) {
        const Xcb::Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
        owned = owner && owner->owner != XCB_NONE;
    }
    xcb_disconnect(c);
    return owned;
}

}  // namespace X11Compositor
