#include "platform/linux/X11WindowGround.h"

#include "XcbTestHelpers.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QColor>
#include <QString>

#include <cstdint>
#include <cstring>

using testsupport::Xvfb;
using namespace xcbtest;

namespace {

// A true-colour visual of this depth on the first screen; 0 when there is none.
xcb_visualid_t visualOfDepth(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d))
        if (d.data->depth == depth)
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return v.data->visual_id;
    return 0;
}

}  // namespace

// The ground shows in a newly mapped window before its client draws anything, in the window's
// own pixel layout: the screen's usual 24 bits, 32 bits with alpha (opaque), a 16-bit screen.
TEST(X11WindowGround, NewlyMappedWindowShowsTheGroundInItsOwnVisual) {
    struct Ca {
        const char* screen;
        std::uint8_t depth;
        std::uint32_t pixel;  // of QColor(0x12, 0x34, 0x56)
    };
    const Ca cases[] = {
        {"64x64x24", 24, 0x123456},
        {"64x64x24", 32, 0xFF123456},
        {"64x64x16", 16, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)},
    };
    for (const Ca& ca : cases) {
        SCOPED_TRACE(std::string(ca.screen) + " depth " + std::to_string(ca.depth));
        Xvfb x;
        if (!x.batDau(QString::fromLatin1(ca.screen))) GTEST_SKIP() << "no Xvfb";
        xcb_connection_t* c = Xcb::connect(x.display);
        ASSERT_TRUE(c);
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_visualid_t visual = visualOfDepth(c, ca.depth);
        ASSERT_NE(visual, 0u);
        // A window of another depth than the root's needs a colormap and a border of its own.
        const xcb_colormap_t map = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, map, s->root, visual);
        const std::uint32_t values[] = {0, map};
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, ca.depth, w, s->root, 0, 0, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
        ASSERT_TRUE(X11WindowGround::setGround(c, w, QColor(0x12, 0x34, 0x56)));
        xcb_map_window(c, w);
        roundTrip(c);

        const Xcb::Reply<xcb_get_image_reply_t> r(
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 10, 10, 1, 1, ~0u), nullptr),
            &std::free);
        ASSERT_TRUE(r);
        std::uint32_t pixel = 0;
        const int bytes = ca.depth == 16 ? 2 : 4;
        ASSERT_GE(xcb_get_image_data_length(r.get()), bytes);
        std::memcpy(&pixel, xcb_get_image_data(r.get()), bytes);
        EXPECT_EQ(pixel, ca.pixel) << std::hex << pixel;
        xcb_disconnect(c);
    }
}

TEST(X11WindowGround, WindowGoneIsRefused) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const xcb_window_t w = createWindow(c);
    xcb_destroy_window(c, w);
    EXPECT_FALSE(X11WindowGround::setGround(c, w, Qt::red));
    xcb_disconnect(c);
}
