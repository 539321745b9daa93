#include "platform/linux/X11Compositor.h"
#include "support/SyncWait.h"
#include "XcbTestHelpers.h"

#include <gtest/gtest.h>

using namespace xcbtest;

TEST(X11Compositor, RunsWhileSomeoneOwnsTheCompositingSelection) {
    testsupport::Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    // Asked on a connection of its own, as the program asks on Qt's.
    xcb_connection_t* hoi = Xcb::connect(x.display);
    ASSERT_TRUE(hoi);
    EXPECT_FALSE(X11Compositor::runs(hoi, 0));

    // A stand-in compositor takes the selection with a window of its own.
    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const xcb_atom_t selection = Xcb::atom(c, "_NET_WM_CM_S0");
    ASSERT_NE(selection, xcb_atom_t(XCB_ATOM_NONE));
    xcb_set_selection_owner(c, createWindow(c), selection, XCB_CURRENT_TIME);
    roundTrip(c);
    EXPECT_TRUE(X11Compositor::runs(hoi, 0));
    EXPECT_TRUE(X11Compositor::runs(c, 0));
    EXPECT_FALSE(X11Compositor::runs(c, 1));
    // This program's windows are on no X server.
    EXPECT_FALSE(X11Compositor::runsForApplication());

    // The compositor went away; the server drops its selection once it has seen the close.
    xcb_disconnect(c);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !X11Compositor::runs(hoi, 0); }));
    xcb_disconnect(hoi);
}
