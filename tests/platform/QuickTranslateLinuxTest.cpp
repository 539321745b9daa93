// The clipboard with its change counter, and terminals told by their window class.
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11FrontWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(QtPasteboard, EveryFormatKeptAndEveryChangeCounted) {
    QtPasteboard b;
    auto* m = new QMimeData;
    m->setText("old");
    m->setHtml("<b>old</b>");
    QGuiApplication::clipboard()->setMimeData(m);
    const qint64 c0 = b.changeCount();
    const Pasteboard::Formats old = b.formats();
    EXPECT_GE(old.size(), 2);
    EXPECT_EQ(b.text(), "old");

    b.setText("new");
    const qint64 c1 = b.changeCount();
    EXPECT_GT(c1, c0);
    EXPECT_EQ(b.text(), "new");

    b.setFormats(old);
    EXPECT_GT(b.changeCount(), c1);
    EXPECT_EQ(b.formats(), old);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->html(), "<b>old</b>");

    b.setFormats({});
    EXPECT_FALSE(b.text());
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
