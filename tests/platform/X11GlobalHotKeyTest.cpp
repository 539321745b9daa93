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
    int lan = 0;
    auto phim = std::make_unique<X11GlobalHotKey>(x.display);
    ASSERT_TRUE(phim->grab(ctrlAltR, [&] { ++lan; }));

    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return lan == 1; }));

    xdotool({"key", "ctrl+alt+shift+r", "ctrl+alt+super+r", "ctrl+r", "alt+r", "r", "ctrl+alt+t"});
    xdotool({"key", "Caps_Lock", "ctrl+alt+r", "Caps_Lock"});
    ASSERT_TRUE(spinUntil([&] { return lan == 2; }));

    xdotool({"key", "Num_Lock", "Caps_Lock", "ctrl+alt+r", "Caps_Lock", "Num_Lock"});
    ASSERT_TRUE(spinUntil([&] { return lan == 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lan, 3);
}

TEST_F(X11GlobalHotKeyTest, AHeldKeyRunsOnce) {
    int lan = 0;
    X11GlobalHotKey phim(x.display);
    ASSERT_TRUE(phim.grab(ctrlAltR, [&] { ++lan; }));
    // Held past the server's repeat delay (660 ms), so the server repeats it: how long a key
    // is held is the input itself, not a wait for a result.
    xdotool({"keydown", "ctrl+alt+r", "sleep", "1.5", "keyup", "ctrl+alt+r"});
    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return lan == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lan, 2);
}

TEST_F(X11GlobalHotKeyTest, ReleaseGivesTheCombinationBack) {
    int truoc = 0, sau = 0;
    auto dau = std::make_unique<X11GlobalHotKey>(x.display);
    ASSERT_TRUE(dau->grab(ctrlAltR, [&] { ++truoc; }));
    // Held by another client: the grab is refused, not shared.
    X11GlobalHotKey khac(x.display);
    EXPECT_FALSE(khac.grab(ctrlAltR, [&] { ++sau; }));

    dau.reset();
    X11GlobalHotKey moi(x.display);
    ASSERT_TRUE(moi.grab(ctrlAltR, [&] { ++sau; }));
    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return sau == 1; }));
    EXPECT_EQ(truoc, 0);
}

TEST(X11GlobalHotKey, NoDisplayTakesNothing) {
    X11GlobalHotKey phim(":987654");
    EXPECT_FALSE(phim.grab(ctrlAltR, [] {}));
}

}  // namespace
