// The double-Control detector on the real key watch of an X server of the test's own, with the
// keyboard grabbed by another client between the keys.
#include "DichGia.h"
#include "platform/linux/LinuxKeyWatch.h"
#include "platform/linux/XcbHelpers.h"
#include "platform/linux/XlibDisplay.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef KeyPress
#undef KeyRelease

namespace {

// Each key pressed ("+name") or released ("-name") as a keyboard would send it.
void go(const QByteArray& display, const QStringList& steps) {
    XlibDisplay conn(display.constData());
    ASSERT_TRUE(conn);
    for (const QString& step : steps) {
        const KeyCode k = XKeysymToKeycode(conn.get(), XStringToKeysym(step.mid(1).toLatin1().constData()));
        ASSERT_NE(k, 0) << step.toStdString();
        XTestFakeKeyEvent(conn.get(), k, step.startsWith('+'), CurrentTime);
    }
    XSync(conn.get(), False);
}

TEST(PhimDupX11, ADoubleControlAfterAKeyboardGrabStartsARun) {
    testsupport::Xvfb x;
    if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    qputenv("DISPLAY", x.display);
    const struct {
        const char* ten;
        QStringList truoc;
        QStringList trongLuc;
    } ca[] = {
        // Alt+Tab: the switcher grabs the keyboard while Alt is held, and Alt goes up in it.
        {"pressed before, released during the grab", {"+Alt_L"}, {"-Alt_L"}},
        {"pressed and released during the grab", {}, {"+Alt_L", "-Alt_L"}},
    };
    for (const auto& c : ca) {
        DichGia g;
        DichNhanh::MoiTruong mt = g.moiTruong();
        mt.phim = std::make_shared<LinuxKeyWatch>();
        mt.dongHoMs = nullptr;
        DichNhanh d(true, QString(), mt);
        ASSERT_TRUE(static_cast<LinuxKeyWatch&>(*mt.phim).x11());
        int chay = 0;
        // Each run asks the game question first; "playing" keeps it from doing anything.
        d.datDangChoiGame([&] {
            ++chay;
            return true;
        });

        go(x.display, c.truoc);
        xcb_connection_t* grab = Xcb::connect(x.display);
        ASSERT_TRUE(grab);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(grab)).data->root;
        Xcb::Reply<xcb_grab_keyboard_reply_t> r(
            xcb_grab_keyboard_reply(
                grab, xcb_grab_keyboard(grab, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr),
            &std::free);
        ASSERT_TRUE(r && r->status == XCB_GRAB_STATUS_SUCCESS) << c.ten;
        go(x.display, c.trongLuc);
        xcb_ungrab_keyboard(grab, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(grab, xcb_get_input_focus(grab), nullptr));
        xcb_disconnect(grab);

        go(x.display, {"+Control_L", "-Control_L", "+Control_L", "-Control_L"});
        EXPECT_TRUE(testsupport::spinUntil([&] { return chay == 1; })) << c.ten;
        mt.phim->stop();
    }
    qunsetenv("DISPLAY");
}

}  // namespace
