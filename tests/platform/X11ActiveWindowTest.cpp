/*
 * Drives one active-window reader through an X server's life: no window named, a live one, a
 * destroyed one, then no server. A second xcb connection plays both the window's client and the
 * desktop naming it, so its requests must reach the server before the reader asks. DISPLAY is
 * process-wide, so it is set before the reader is built and cleared at the end.
 */
#include "platform/linux/X11ActiveWindow.h"
#include "XcbTestHelpers.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using testsupport::Xvfb;
using namespace xcbtest;

TEST(X11ActiveWindow, NoDisplayMeansNoWindow) {
    unsetenv("DISPLAY");
    EXPECT_FALSE(X11ActiveWindow().get());
}

TEST(X11ActiveWindow, ReadsTheActiveWindowsPidAndClass) {
    Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", x.display.constData(), 1);
    X11ActiveWindow active;
    // A server without a window manager names no active window.
    EXPECT_FALSE(active.get());

    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const xcb_window_t w = createWindow(c);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Xcb::atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // WM_CLASS holds two null-ended strings, instance then class. sizeof counts the literal's last
    // null too: 10 + 9 = 19 bytes, where strlen would stop at 9.
    const char wmClass[] = "supertux2\0SuperTux";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, rootOf(c), Xcb::atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &w);
    roundTrip(c);

    const auto a = active.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pid, static_cast<qint32>(pid));
    EXPECT_EQ(a->wmInstance, "supertux2");
    EXPECT_EQ(a->wmClass, "SuperTux");

    // The active window closed before the desktop names another: a window that says nothing.
    xcb_destroy_window(c, w);
    roundTrip(c);
    // The root property still names the dead id, so a value comes back, with pid 0, however often
    // it is asked for.
    for (int i = 0; i < 3; ++i) {
        const auto gone = active.get();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->pid, 0);
        EXPECT_TRUE(gone->wmClass.isEmpty());
    }
    xcb_disconnect(c);

    // The server going away is no failure, just no window.
    x.p.terminate();
    x.p.waitForFinished(5000);
    EXPECT_FALSE(active.get());
    unsetenv("DISPLAY");
}

}  // namespace
