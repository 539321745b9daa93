/*
 * Wraps a few xcb requests so that each sends, waits for its reply and frees the error in one
 * call, which costs a round trip every time. Failures come back as null, XCB_ATOM_NONE or an empty
 * value, never as an error to handle. Both property readers share one fetch and differ in how they
 * unpack the reply.
 */
#include "platform/linux/XcbHelpers.h"

#include <cstring>

namespace Xcb {

namespace {

// Reads from offset 0 without deleting the property. On failure the result is null, and freeing
// the error is harmless when there was none.
Reply<xcb_get_property_reply_t> getProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                            std::uint32_t longs) {
    const auto cookie = xcb_get_property(c, 0, w, name, type, 0, longs);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, &error), &std::free);
    std::free(error);
    return r;
}

}  // namespace

xcb_connection_t* connect(const QByteArray& display, int* screen) {
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), screen);
    if (!xcb_connection_has_error(c)) return c;
    // xcb_connect returns an object even when it fails, and that object has to be released too.
    xcb_disconnect(c);
    return nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an atom it does not know yet, so a missing name is no reason
    // for XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, &error), &std::free);
    std::free(error);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type, std::uint32_t longs) {
    const auto r = getProperty(c, w, name, type, longs);
    if (!r) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

std::vector<std::uint32_t> property32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                      std::uint32_t longs) {
    const auto r = getProperty(c, w, name, type, longs);
    // An absent property has format 0, so this test covers it as well.
    if (!r || r->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: two atoms give 8, hence 2 items.
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

}  // namespace Xcb
