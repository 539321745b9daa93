// Key watching and posted shortcuts on an X server of the test's own, through XTest as a user's
// keyboard would reach it; and the program's own windows without X11.
#include "platform/linux/LinuxKeyWatch.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/linux/XlibDisplay.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"

#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress
#undef KeyRelease

// The test library finds this through the type of its argument, so it has to stay in the same
// namespace as KeyEvent and outside the unnamed one below. Failed comparisons then print readable
// fields.
void PrintTo(const KeyEvent& e, std::ostream* os) {
    *os << "{" << int(e.type) << "," << int(e.key) << "," << e.modifiers << "}";
}

namespace {

using K = KeyEvent::Key;
using T = KeyEvent::Type;
constexpr quint32 C = KeyModifier::Control;

TEST(ModifierTracker, TurnsPressesIntoEvents) {
    ModifierTracker t;
    QList<KeyEvent> seen;
    // The tracker answers with an event or with nothing, and only events are collected. `code` is
    // the physical key and `ks` the symbol on it.
    const auto key = [&](quint32 code, quint32 ks, bool down) {
        if (auto e = t.key(code, ks, down)) seen.append(*e);
    };
    key(37, XK_Control_L, true);
    key(37, XK_Control_L, true);  // auto-repeat of a held modifier: nothing
    key(105, XK_Control_R, true);
    key(37, XK_Control_L, false);  // the other Control still down
    key(37, XK_Control_L, false);  // released again: nothing changes
    key(54, XK_c, true);
    key(54, XK_c, false);
    key(105, XK_Control_R, false);
    key(50, XK_Shift_L, true);
    key(64, XK_Alt_L, true);
    key(133, XK_Super_L, true);
    // Caps Lock is reported as a modifier change but adds no bit, so this event carries the same
    // modifiers as the one before.
    key(66, XK_Caps_Lock, true);
    seen.append(t.button());
    // Thirteen steps give ten events: the repeated press, the second release and the release of
    // "c" give none. When the left Control goes up the Control bit stays, because the right one is
    // still held.
    EXPECT_EQ(seen, (QList<KeyEvent>{
                        {T::ModifierChanged, K::LeftControl, C},
                        {T::ModifierChanged, K::RightControl, C},
                        {T::ModifierChanged, K::LeftControl, C},
                        {T::KeyDown, K::Other, C},
                        {T::ModifierChanged, K::RightControl, 0},
                        {T::ModifierChanged, K::Other, KeyModifier::Shift},
                        {T::ModifierChanged, K::Other, KeyModifier::Shift | KeyModifier::Alt},
                        {T::ModifierChanged, K::Other, KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Super},
                        {T::ModifierChanged, K::Other, KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Super},
                        {T::ButtonDown, K::Other, KeyModifier::Shift | KeyModifier::Alt | KeyModifier::Super},
                    }));
}

TEST(ModifierTracker, ForgetsAModifierTheServerSaysIsUp) {
    ModifierTracker t;
    t.key(64, XK_Alt_L, true);
    t.key(50, XK_Shift_L, true);
    // The question leaves out the given key: 37 is not held here, but two others are.
    EXPECT_TRUE(t.holdsOtherThan(37));
    EXPECT_FALSE(ModifierTracker().holdsOtherThan(37));
    // Alt went up while the events could not tell; Shift is still down.
    t.sync([](quint32 code) { return code == 50; });
    // The new event carries Shift alone beside Control, so Alt is forgotten and the key the server
    // confirmed is kept.
    EXPECT_EQ(t.key(37, XK_Control_L, true), (KeyEvent{T::ModifierChanged, K::LeftControl, C | KeyModifier::Shift}));
    // The late release of Alt finds nothing to change, so it gives no event.
    EXPECT_FALSE(t.key(64, XK_Alt_L, false));
}

// Gives each test its own X server, a watch and the list its events go to. Tests start the watch
// first, then send keys with go(), then wait, since events reach the list only while the event
// loop runs.
class X11KeyWatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
        // The watch and the poster are given no display name, so they find the test's server
        // through this variable.
        qputenv("DISPLAY", x.display);
    }
    void TearDown() override {
        watch.stop();
        qunsetenv("DISPLAY");
    }
    // Keys as a keyboard would send them: each name pressed ("+name") or released ("-name").
    void go(const QStringList& steps) {
        // Opens a connection of its own for each call, so the keys reach the watch from outside,
        // as those of another program would.
        XlibDisplay display(x.display.constData());
        ASSERT_TRUE(display);
        Display* d = display.get();
        for (const QString& step : steps) {
            if (step == QLatin1String("click")) {
                XTestFakeButtonEvent(d, 1, True, CurrentTime);
                XTestFakeButtonEvent(d, 1, False, CurrentTime);
                continue;
            }
            // The symbol is looked up in the server's keymap. 0 means that no key carries it, and
            // sending it would press nothing.
            const KeyCode k = XKeysymToKeycode(d, XStringToKeysym(step.mid(1).toLatin1().constData()));
            ASSERT_NE(k, 0) << step.toStdString();
            XTestFakeKeyEvent(d, k, step.startsWith('+'), CurrentTime);
        }
        // Waits until the server has dealt with every request, so the keys have taken effect
        // before the connection closes and the caller goes on.
        XSync(d, False);
    }
    // Returns as soon as at least `n` events are there. Any beyond that make the caller's
    // comparison of the whole list fail.
    bool waitFor(qsizetype n) {
        return testsupport::spinUntil([&] { return seen.size() >= n; }, 10000);
    }

    // Declared before the watch and so destroyed after it: the server outlives what is connected
    // to it.
    testsupport::Xvfb x;
    LinuxKeyWatch watch;
    QList<KeyEvent> seen;
};

TEST_F(X11KeyWatch, SeesEveryKeyAndButtonWithoutAFocusedWindow) {
    ASSERT_TRUE(watch.start([&](const KeyEvent& e) { seen.append(e); }));
    ASSERT_TRUE(watch.x11());
    // Twelve key steps and one click give eleven events. The releases of "c", "a" and the mouse
    // button are not reported, while those of the modifiers are.
    go({"+Control_L", "-Control_L", "+Control_R", "-Control_R", "+Control_L", "+c", "-c", "-Control_L", "+Shift_L",
        "+a", "-a", "-Shift_L", "click"});
    ASSERT_TRUE(waitFor(11));
    EXPECT_EQ(seen, (QList<KeyEvent>{
                        {T::ModifierChanged, K::LeftControl, C},
                        {T::ModifierChanged, K::LeftControl, 0},
                        {T::ModifierChanged, K::RightControl, C},
                        {T::ModifierChanged, K::RightControl, 0},
                        {T::ModifierChanged, K::LeftControl, C},
                        {T::KeyDown, K::Other, C},
                        {T::ModifierChanged, K::LeftControl, 0},
                        {T::ModifierChanged, K::Other, KeyModifier::Shift},
                        {T::KeyDown, K::Other, KeyModifier::Shift},
                        {T::ModifierChanged, K::Other, 0},
                        {T::ButtonDown, K::Other, 0},
                    }));
}

TEST_F(X11KeyWatch, PostedShortcutsUseTheKeymapAndHeldKeysAreSeen) {
    ASSERT_TRUE(watch.start([&](const KeyEvent& e) { seen.append(e); }));
    XTestKeyPoster poster;
    EXPECT_EQ(poster.heldModifiers(), 0u);
    ASSERT_TRUE(poster.postControlChord('v'));
    // The chord comes back to the watch as three events: Control down, the letter down, Control
    // up. The letter's own release gives none.
    ASSERT_TRUE(waitFor(3));
    EXPECT_EQ(seen, (QList<KeyEvent>{{T::ModifierChanged, K::LeftControl, C},
                                     {T::KeyDown, K::Other, C},
                                     {T::ModifierChanged, K::LeftControl, 0}}));
    go({"+Control_R", "+Shift_L"});
    // The right Control sets the same bit as the left one. No wait is needed, since go() returns
    // only once the server has the keys down.
    EXPECT_EQ(poster.heldModifiers(), C | KeyModifier::Shift);
    go({"-Shift_L", "-Control_R"});
    EXPECT_EQ(poster.heldModifiers(), 0u);
    // Stopped: nothing more arrives; started again: it does.
    watch.stop();
    // The three events of the chord would otherwise satisfy the wait below at once.
    seen.clear();
    go({"+a", "-a"});
    ASSERT_TRUE(watch.start([&](const KeyEvent& e) { seen.append(e); }));
    go({"+b", "-b"});
    ASSERT_TRUE(waitFor(1));
    // Both letters give the same event, so it is the length of the list that shows the keys
    // pressed while stopped were left out.
    EXPECT_EQ(seen, (QList<KeyEvent>{{T::KeyDown, K::Other, 0}}));
}

TEST(LinuxKeyWatch, WithoutX11OnlyOurWindowsAndNothingPosted) {
    // With no display to connect to, start() still succeeds and the watch falls back to key events
    // sent to the program's own windows.
    qunsetenv("DISPLAY");
    LinuxKeyWatch watch;
    QList<KeyEvent> seen;
    ASSERT_TRUE(watch.start([&](const KeyEvent& e) { seen.append(e); }));
    EXPECT_FALSE(watch.x11());
    QWindow w;
    // The last numbers are the native key code and symbol. They are what tells the left Control
    // from the right, as Qt::Key_Control stands for both.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 37, XK_Control_L, 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 37, XK_Control_L, 0);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, XK_a, 0, "a");
    // sendEvent delivers before it returns, so the list can be compared without waiting.
    QCoreApplication::sendEvent(&w, &press);
    QCoreApplication::sendEvent(&w, &release);
    QCoreApplication::sendEvent(&w, &a);
    EXPECT_EQ(seen, (QList<KeyEvent>{{T::ModifierChanged, K::LeftControl, C},
                                     {T::ModifierChanged, K::LeftControl, 0},
                                     {T::KeyDown, K::Other, 0}}));
    watch.stop();
    QCoreApplication::sendEvent(&w, &a);
    EXPECT_EQ(seen.size(), 3);
    XTestKeyPoster poster;
    // Posting needs an X server, so the chord is refused with false, and the held modifiers read
    // as none.
    EXPECT_FALSE(poster.postControlChord('c'));
    EXPECT_EQ(poster.heldModifiers(), 0u);
}

}  // namespace
