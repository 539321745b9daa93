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
    const Pasteboard::Formats old = syncWait(b.readFormats(1s)).formats;
    EXPECT_GE(old.size(), 2);
    EXPECT_EQ(syncWait(b.readText(1s)), "old");

    b.setText("new");
    const qint64 c1 = b.changeCount();
    EXPECT_EQ(c1, c0 + 1);
    EXPECT_EQ(syncWait(b.readText(1s)), "new");

    b.setFormats(old);
    EXPECT_EQ(b.changeCount(), c1 + 1);
    EXPECT_EQ(syncWait(b.readFormats(1s)).formats, old);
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
    // The whole 4K image in pieces; the deadline only has to be generous for a loaded machine
    // (under four suite copies side by side its 17 pieces have taken over 20 s).
    const Pasteboard::Contents read = syncWait(b.readFormats(60s), 70000);
    const Pasteboard::Formats& got = read.formats;
    EXPECT_EQ(got, (Pasteboard::Formats{{"text/plain", text}, {"text/html", "<p>Xin chào</p>"}, {"image/png", png}}));
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(syncWait(b.readText(20s)), QString::fromUtf8(text));

    // Written back through our own clipboard, every format comes out as it went in.
    QtPasteboard own;
    own.setFormats(got);
    EXPECT_EQ(syncWait(own.readFormats(20s)), (Pasteboard::Contents{got, true}));
}

TEST_F(AnotherApplicationsClipboard, AHungOwnerCostsTheDeadlineAndKeepsWhatCameWhole) {
    // The text and the HTML come; the picture never does, and nothing after it is waited for.
    xcbtest::TestClipboardOwner owner(x.display, {{"image/png", "never", true},
                                                  {"UTF8_STRING", "kept"},
                                                  {"text/html", "<p>kept</p>"},
                                                  {"application/x-after", "x"}});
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
    const Pasteboard::Contents got = syncWait(b.readFormats(deadline));
    const qint64 elapsed = t.elapsed();
    EXPECT_EQ(got, (Pasteboard::Contents{{{"text/plain", "kept"}, {"text/html", "<p>kept</p>"}}, false}));
    // The main thread went on meanwhile.
    EXPECT_GT(ticks, 5);
    // The hung picture was waited for until the deadline and not a moment past it; the slack is
    // only for handing the result back on a loaded machine.
    EXPECT_GE(elapsed, deadline.count());
    EXPECT_LT(elapsed, 2 * deadline.count());

    xcbtest::TestClipboardOwner silent(x.display, {{"UTF8_STRING", "never", true}});
    EXPECT_FALSE(syncWait(b.readText(300ms)));
}

// Only a read that has every format can be written back as the content was: one that is too
// slow, or an owner that never says what it offers, makes it incomplete; a format the owner gives
// to nobody does not.
TEST_F(AnotherApplicationsClipboard, ReadIsCompleteOnlyWhenEveryFormatCame) {
    const QByteArray text = QStringLiteral("Tiếng Việt 👋 e\u0301").toUtf8();
    const QByteArray png = xcbtest::bigPng({64, 48});
    using Format = xcbtest::TestClipboardOwner::Format;
    const struct {
        const char* name;
        QList<Format> formats;
        int lateMs;
        std::chrono::milliseconds deadline;
        bool complete;
    } cases[] = {
        {"prompt, one format refused",
         {{"UTF8_STRING", text},
          {"text/html", "<p>chào</p>"},
          {"image/png", png},
          {"application/x-secret", "x", false, -1, true}},
         0,
         20s,
         true},
        // The list and the first formats come; the last one is still on its way at the deadline.
        {"every answer 400 ms late",
         {{"UTF8_STRING", text}, {"text/html", "<p>chào</p>"}, {"image/png", png}, {"application/x-more", "more"}},
         400,
         1500ms,
         false},
        {"two slow formats",
         {{"UTF8_STRING", text}, {"text/html", "<p>chào</p>", false, 5000}, {"image/png", png, false, 5000}},
         0,
         1500ms,
         false},
        {"even the list comes too late", {{"UTF8_STRING", text}}, 2000, 1500ms, false},
    };
    for (const auto& c : cases) {
        xcbtest::TestClipboardOwner owner(x.display, c.formats, c.lateMs);
        ASSERT_TRUE(owner);
        QtPasteboard b(x.display);
        const Pasteboard::Contents got = syncWait(b.readFormats(c.deadline));
        EXPECT_EQ(got.complete, c.complete) << c.name;
        // What came, came whole.
        for (const auto& [format, data] : got.formats) {
            const QByteArray target = format == "text/plain" ? QByteArray("UTF8_STRING") : format.toLatin1();
            const auto it =
                std::find_if(c.formats.begin(), c.formats.end(), [&](const Format& f) { return f.target == target; });
            ASSERT_NE(it, c.formats.end()) << c.name << format.toStdString();
            EXPECT_EQ(data, it->data) << c.name << format.toStdString();
        }
        // Every format but the refused one.
        if (c.complete) {
            EXPECT_EQ(got.formats.size(), c.formats.size() - 1) << c.name;
        }
    }
}

TEST_F(AnotherApplicationsClipboard, NoOwnerGivesNothing) {
    QtPasteboard b(x.display);
    EXPECT_EQ(syncWait(b.readFormats(1s)), Pasteboard::Contents{});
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
    // A picture of megabytes, but under the X server's largest request (16 MB): past it Qt sends
    // in pieces and drops a transfer whose piece is not taken within 5 s, which a 16 MB piece
    // misses on a loaded machine. The reader's pieces are tested with an owner of our own above.
    const QByteArray png = bigPng({1920, 1080});
    ASSERT_GT(png.size(), 1 << 20);
    ASSERT_LT(png.size(), 16 << 20);
    const Pasteboard::Formats formats{{"text/plain", "Xin chào"}, {"text/html", "<b>Xin chào</b>"}, {"image/png", png}};
    const qint64 c1 = b.changeCount();
    b.setFormats(formats);
    // Read on another thread, while this one answers as the owner.
    QFuture<Pasteboard::Contents> read =
        QtConcurrent::run([&] { return X11ClipboardReader::read(display, std::chrono::steady_clock::now() + 80s); });
    ASSERT_TRUE(testsupport::spinUntil([&] { return read.isFinished(); }, 90000));
    EXPECT_EQ(read.result(), (Pasteboard::Contents{formats, true}));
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
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=QtPasteboardOnX11.DISABLED_Child", "-display",
                 QString::fromLatin1(x.display)});
    ASSERT_TRUE(child.waitForFinished(110000));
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
        {"gnome-terminal-server", "Gnome-terminal", true},
        {"konsole", "konsole", true},
        {"xterm", "XTerm", true},
        {"kitty", "kitty", true},
        {"Alacritty", "Alacritty", true},
        {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true},
        {"tilix", "Tilix", true},
        {"terminator", "Terminator", true},
        {"xfce4-terminal", "Xfce4-terminal", true},
        {"foot", "foot", true},
        {"gedit", "Gedit", false},
        {"", "", false},
        {"navigator", "firefox", false},
    };
    for (const auto& c : cases) EXPECT_EQ(X11FrontWindow::isTerminal(c.instance, c.wmClass), c.terminal) << c.wmClass;
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11FrontWindow().current());
}

}  // namespace
