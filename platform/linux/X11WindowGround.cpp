/*
 * Turns a colour into a pixel of the window's own visual and stores it as the window's background
 * pixel. The Qt entry point takes the connection and the native window id from Qt and hands both
 * to the static overload. That one asks the server which visual the window uses, looks the visual
 * up in the connection's setup data, and builds the pixel from its channel masks. Nothing is kept
 * between calls.
 */
#include "platform/linux/X11WindowGround.h"

#include "platform/linux/XcbHelpers.h"

#include <QGuiApplication>
#include <QWindow>

#include <bit>

namespace {

// One 16-bit channel placed in its mask, scaled to the mask's width.
std::uint32_t channel(int value16, std::uint32_t mask) {
    // A zero mask would give a shift of 32 below, which is undefined for a 32-bit value.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // For the mask 0xF800, shift is 11 and bits is 5: 0xFFFF >> 11 is 31, and 31 << 11 fills the
    // mask again.
    return (static_cast<std::uint32_t>(value16) >> (16 - bits) << shift) & mask;
}

const xcb_visualtype_t* visualOf(xcb_connection_t* c, xcb_visualid_t id, std::uint8_t* depth) {
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) {
                    *depth = d.data->depth;
                    return v.data;
                }
    return nullptr;
}

}  // namespace

void X11WindowGround::setGround(QWindow* window, QColor colour) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    // winId() creates the native window if there is none yet.
    setGround(x11->connection(), static_cast<std::uint32_t>(window->winId()), colour);
}

bool X11WindowGround::setGround(xcb_connection_t* c, std::uint32_t w, QColor colour) {
    xcb_generic_error_t* error = nullptr;
    const Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), &error), &std::free);
    std::free(error);
    if (!attributes) return false;
    std::uint8_t depth = 0;
    const xcb_visualtype_t* visual = visualOf(c, attributes->visual, &depth);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return false;
    const QColor rgb = colour.toRgb();
    // Times 257 widens 8 bits to the full 16: 255 becomes 65535, and 0 stays 0.
    std::uint32_t pixel = channel(rgb.red() * 257, visual->red_mask) | channel(rgb.green() * 257, visual->green_mask) |
                          channel(rgb.blue() * 257, visual->blue_mask);
    // What the depth holds beyond the colour is alpha: opaque.
    const std::uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
    // With depth 32 and three 8-bit masks this sets the remaining 8 bits; with depth 24 it adds
    // nothing.
    pixel |= all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    xcb_change_window_attributes(c, w, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(c);
    return true;
}
