// The clipboard with its change counter, read off the main thread with one deadline, and
// terminals told by their window class.
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11ClipboardReader.h"
#include "platform/linux/X11FrontWindow.h"

#include "BigPicture.h"
#include "TestClipboardOwner.h"
#include "support/SyncWait.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QtConcurrent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::syncWait;

TEST(QtPasteboard, EveryFormatKeptAndEveryChangeCounted) {
    QtPasteboard b;
    auto* m = new QMimeData;
    m->setText("old");
    m->setHtml("<b>old</b>");
    QGuiApplication::clipboard()->setMimeData(m);
    const qint64 c0 = b.changeCount();
    const Pasteboard::Formats old = syncWait(b.readFormats(1s));
    EXPECT_GE(old.size(), 2);
    EXPECT_EQ(syncWait(b.readText(1s)), "old");

    b.setText("new");
    const qint64 c1 = b.changeCount();
    EXPECT_EQ(c1, c0 + 1);
    EXPECT_EQ(syncWait(b.readText(1s)), "new");

    b.setFormats(old);
    EXPECT_EQ(b.changeCount(), c1 + 1);
    EXPECT_EQ(syncWait(b.readFormats(1s)), old);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->html(), "<b>old</b>");

    // A copy made in one of our own windows counts like any other.
    QGuiApplication::clipboard()->setText("copied in our own field");
    EXPECT_EQ(b.changeCount(), c1 + 2);

    b.setFormats({});
    EXPECT_FALSE(syncWait(b.readText(1s)));
}

using xcbtest::bigPng;

class AnotherApplicationsClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.batDau()) GTEST_SKIP() << "no Xvfb";
    }
    testsupport::Xvfb x;
};

TEST_F(AnotherApplicationsClipboard, ReadOffTheMainThreadAndWrittenBackByteForByte) {
    const QByteArray png = bigPng();
    ASSERT_GT(png.size(), 4 << 20);
    const QByteArray text = QStringLiteral("Xin chào 👋 e\u0301").toUtf8();
    xcbtest::TestClipboardOwner owner(x.display, {{"TIMESTAMP", "x"},
                                                  {"UTF8_STRING", text},
                                                  {"STRING", "Xin ch?o"},
                                                  {"text/html", "<p>Xin chào</p>"},
                                                  {"image/png", png},
                                                  {"application/x-empty", {}}});
    ASSERT_TRUE(owner);
    QtPasteboard b(x.display);
    // The whole 4K image in pieces; the deadline only has to be generous for a loaded machine.
    const Pasteboard::Formats got = syncWait(b.readFormats(20s));
    EXPECT_EQ(got, (Pasteboard::Formats{{"text/plain", text}, {"text/html", "<p>Xin chào</p>"}, {"image/png", png}}));
    EXPECT_EQ(syncWait(b.readText(20s)), QString::fromUtf8(text));

    // Written back through our own clipboard, every format comes out as it went in.
    QtPasteboard own;
    own.setFormats(got);
    EXPECT_EQ(syncWait(own.readFormats(1s)), got);
}

TEST_F(AnotherApplicationsClipboard, AHungOwnerCostsTheDeadlineAndKeepsWhatCameWhole) {
    // The text and the HTML come; the picture never does, and nothing after it is waited for.
    xcbtest::TestClipboardOwner owner(x.display, {{"image/png", "never", true}, {"UTF8_STRING", "kept"},
                                                  {"text/html", "<p>kept</p>"}, {"application/x-after", "x"}});
    ASSERT_TRUE(owner);
    QtPasteboard b(x.display);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    // Long enough that the text and the HTML come even on a loaded machine; the picture takes
    // the rest of it.
    constexpr auto deadline = 3000ms;
    QElapsedTimer t;
    t.start();
    const Pasteboard::Formats got = syncWait(b.readFormats(deadline));
    const qint64 elapsed = t.elapsed();
    EXPECT_EQ(got, (Pasteboard::Formats{{"text/plain", "kept"}, {"text/html", "<p>kept</p>"}}));
    // The main thread went on meanwhile.
    EXPECT_GT(ticks, 5);
    // The hung picture was waited for until the deadline and not a moment past it; the slack is
    // only for handing the result back on a loaded machine.
    EXPECT_GE(elapsed, deadline.count());
    EXPECT_LT(elapsed, 2 * deadline.count());

    xcbtest::TestClipboardOwner silent(x.display, {{"UTF8_STRING", "never", true}});
    EXPECT_FALSE(syncWait(b.readText(300ms)));
}

TEST_F(AnotherApplicationsClipboard, NoOwnerGivesNothing) {
    QtPasteboard b(x.display);
    EXPECT_TRUE(syncWait(b.readFormats(1s)).isEmpty());
    EXPECT_FALSE(syncWait(b.readText(1s)));
}

// Run by the test below in a program of its own whose windows are on X11.
TEST(QtPasteboardOnX11, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QByteArray display = qgetenv("QUORVEL_TEST_X11");
    QtPasteboard b(display);

    // A copy made in one of our own fields.
    const qint64 c0 = b.changeCount();
    QLineEdit field;
    field.setText("chọn ở đây");
    field.selectAll();
    field.copy();
    ASSERT_TRUE(testsupport::spinUntil([&] { return b.changeCount() > c0; }));
    EXPECT_EQ(syncWait(b.readText(5s)), "chọn ở đây");

    // What we write back is what another application reads, byte for byte, and it counts once.
    const Pasteboard::Formats formats{{"text/plain", "Xin chào"}, {"text/html", "<b>Xin chào</b>"}, {"image/png", bigPng()}};
    const qint64 c1 = b.changeCount();
    b.setFormats(formats);
    QFuture<Pasteboard::Formats> read = QtConcurrent::run(
        [&] { return X11ClipboardReader::read(display, std::chrono::steady_clock::now() + 30s); });
    ASSERT_TRUE(testsupport::spinUntil([&] { return read.isFinished(); }, 40000));
    EXPECT_EQ(read.result(), formats);
    EXPECT_EQ(b.changeCount(), c1 + 1);
}

TEST_F(AnotherApplicationsClipboard, OurOwnWindowsOnX11) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QUORVEL_TEST_X11", QString::fromLatin1(x.display));
    env.remove("DISPLAY");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests",
                                                          "--gtest_filter=QtPasteboardOnX11.DISABLED_Child", "-display",
                                                          QString::fromLatin1(x.display)});
    ASSERT_TRUE(child.waitForFinished(50000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

TEST(X11FrontWindow, TerminalsByWindowClass) {
    const struct {
        const char* instance;
        const char* wmClass;
        bool terminal;
    } cases[] = {
        {"gnome-terminal-server", "Gnome-terminal", true}, {"konsole", "konsole", true}, {"xterm", "XTerm", true},
        {"kitty", "kitty", true}, {"Alacritty", "Alacritty", true}, {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true},
        {"tilix", "Tilix", true}, {"terminator", "Terminator", true}, {"xfce4-terminal", "Xfce4-terminal", true},
        {"foot", "foot", true}, {"gedit", "Gedit", false}, {"", "", false}, {"navigator", "firefox", false},
    };
    for (const auto& c : cases) EXPECT_EQ(X11FrontWindow::isTerminal(c.instance, c.wmClass), c.terminal) << c.wmClass;
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11FrontWindow().current());
}

}  // namespace
