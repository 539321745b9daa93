#include "XcbTestHelpers.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;

constexpr GlobalHotKey::Combination ctrlAltR{'r', KeyModifier::Control | KeyModifier::Alt};

class X11GlobalHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("xdotool").isEmpty() || !x.batDau()) GTEST_SKIP() << "no Xvfb or xdotool";
    }

    // Runs xdotool against the test's server and waits for it: its key events reach the
    // server in order, so a later press that is counted proves an earlier one was not.
    void xdotool(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(x.display));
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    testsupport::Xvfb x;
};

TEST_F(X11GlobalHotKeyTest, LockKeysDoNotStopItExtraModifiersDo) {
    int presses = 0;
    auto hotKey = std::make_unique<X11GlobalHotKey>(x.display);
    ASSERT_TRUE(hotKey->grab(ctrlAltR, [&] { ++presses; }));

    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return presses == 1; }));

    xdotool({"key", "ctrl+alt+shift+r", "ctrl+alt+super+r", "ctrl+r", "alt+r", "r", "ctrl+alt+t"});
    xdotool({"key", "Caps_Lock", "ctrl+alt+r", "Caps_Lock"});
    ASSERT_TRUE(spinUntil([&] { return presses == 2; }));

    xdotool({"key", "Num_Lock", "Caps_Lock", "ctrl+alt+r", "Caps_Lock", "Num_Lock"});
    ASSERT_TRUE(spinUntil([&] { return presses == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 3);
}

TEST_F(X11GlobalHotKeyTest, AHeldKeyRunsOnce) {
    int presses = 0;
    X11GlobalHotKey hotKey(x.display);
    ASSERT_TRUE(hotKey.grab(ctrlAltR, [&] { ++presses; }));
    // Held past the server's repeat delay (660 ms), so the server repeats it: how long a key
    // is held is the input itself, not a wait for a result.
    xdotool({"keydown", "ctrl+alt+r", "sleep", "1.5", "keyup", "ctrl+alt+r"});
    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return presses == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 2);
}

TEST_F(X11GlobalHotKeyTest, ReleaseGivesTheCombinationBack) {
    int firstPresses = 0, laterPresses = 0;
    auto first = std::make_unique<X11GlobalHotKey>(x.display);
    ASSERT_TRUE(first->grab(ctrlAltR, [&] { ++firstPresses; }));
    // Held by another client: the grab is refused, not shared.
    X11GlobalHotKey other(x.display);
    EXPECT_FALSE(other.grab(ctrlAltR, [&] { ++laterPresses; }));

    first.reset();
    X11GlobalHotKey next(x.display);
    ASSERT_TRUE(next.grab(ctrlAltR, [&] { ++laterPresses; }));
    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return laterPresses == 1; }));
    EXPECT_EQ(firstPresses, 0);
}

TEST_F(X11GlobalHotKeyTest, FollowsTheKeyToItsPlaceInANewLayout) {
    int presses = 0;
    X11GlobalHotKey hotKey(x.display);
    ASSERT_TRUE(hotKey.grab(ctrlAltR, [&] { ++presses; }));

    // The new layout swaps "r" and "t", in one change of the mapping.
    xcb_connection_t* c = Xcb::connect(x.display);
    ASSERT_TRUE(c);
    const auto cleanup = qScopeGuard([&] { xcb_disconnect(c); });
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    Xcb::Reply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)),
                                       nullptr),
        &std::free);
    ASSERT_TRUE(map);
    const int per = map->keysyms_per_keycode;
    xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const auto codeOf = [&](xcb_keysym_t ks) {
        for (int i = 0; i < count; ++i)
            if (syms[i * per] == ks) return i;
        return -1;
    };
    const int r = codeOf('r'), t = codeOf('t');
    ASSERT_GE(r, 0);
    ASSERT_GE(t, 0);
    for (int j = 0; j < per; ++j) std::swap(syms[r * per + j], syms[t * per + j]);
    const int lo = std::min(r, t), hi = std::max(r, t);
    xcb_change_keyboard_mapping(c, std::uint8_t(hi - lo + 1), xcb_keycode_t(first + lo), std::uint8_t(per),
                                syms + lo * per);
    xcbtest::roundTrip(c);

    // Presses made before the grab has moved go nowhere; one after it is the hot key's.
    QDeadlineTimer deadline(20000);
    while (presses == 0 && !deadline.hasExpired()) {
        xdotool({"key", "ctrl+alt+r"});
        spinUntil([&] { return presses > 0; }, 300);
    }
    ASSERT_GT(presses, 0);

    // The key that gives "r" now is held; the one that gave it before is free again.
    const auto taken = [&](int code) {
        xcb_generic_error_t* err = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, xcbtest::rootOf(c), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                    xcb_keycode_t(first + code), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool refused = err != nullptr;
        std::free(err);
        if (!refused)
            xcb_ungrab_key(c, xcb_keycode_t(first + code), xcbtest::rootOf(c), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcbtest::roundTrip(c);
        return refused;
    };
    EXPECT_TRUE(taken(t));
    EXPECT_FALSE(taken(r));
}

TEST(X11GlobalHotKey, NoDisplayTakesNothing) {
    X11GlobalHotKey hotKey(":987654");
    EXPECT_FALSE(hotKey.grab(ctrlAltR, [] {}));
}

}  // namespace
