#include "platform/linux/X11GlobalHotKey.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"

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

TEST(X11GlobalHotKey, NoDisplayTakesNothing) {
    X11GlobalHotKey hotKey(":987654");
    EXPECT_FALSE(hotKey.grab(ctrlAltR, [] {}));
}

}  // namespace
