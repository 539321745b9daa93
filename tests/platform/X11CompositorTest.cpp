#include "platform/linux/X11Compositor.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

TEST(X11Compositor, RunsWhileSomeoneOwnsTheCompositingSelection) {
    EXPECT_FALSE(X11Compositor::runs(":987654"));
    testsupport::Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    EXPECT_FALSE(X11Compositor::runs(x.display));

    // A stand-in compositor takes the selection with a window of its own.
    xcb_connection_t* c = xcb_connect(x.display.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* man = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, man->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      man->root_visual, 0, nullptr);
    auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WM_CM_S0"), nullptr);
    ASSERT_NE(a, nullptr);
    xcb_set_selection_owner(c, w, a->atom, XCB_CURRENT_TIME);
    std::free(a);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_TRUE(X11Compositor::runs(x.display));

    // The compositor went away; the server drops its selection once it has seen the close.
    xcb_disconnect(c);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !X11Compositor::runs(x.display); }));
}
