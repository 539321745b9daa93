/*
 * Checks the login entry as a desktop file: how a program path becomes its Exec value, how
 * switching on and off writes and deletes the file, and how the enabled state is read back. That
 * state lives in the file, not in the object, so separate items on one folder see each other's
 * entry.
 */
#include "platform/linux/XdgLoginItem.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(XdgLoginItem, ExecIsQuotedAndEscaped) {
    struct Case {
        QString path, exec;
    };
    const Case cases[] = {
        {"/opt/quorvel/quorvel", R"("/opt/quorvel/quorvel")"},
        {"/home/u/My Apps/quorvel", R"("/home/u/My Apps/quorvel")"},
        {R"(/home/u/a"b$c`d\e)", R"("/home/u/a\\"b\\$c\\`d\\\\e")"},
        {"/home/u/100%/q;rm -rf ~", R"("/home/u/100%%/q;rm -rf ~")"},
        {"/home/u/line\nbreak", ""},
        {"/home/u/cr\rq", ""},
        {"relative/quorvel", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XdgLoginItem::execFor(c.path), c.exec) << c.path.toStdString();
}

TEST(XdgLoginItem, RegisterAndUnregister) {
    QTemporaryDir d;
    // This subfolder does not exist yet, so switching on has to create it.
    const QString folder = d.path() + "/autostart";
    XdgLoginItem item("/opt/My App/quorvel", folder);
    EXPECT_FALSE(item.enabled());
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.enabled());
    const QString content = readFile(folder + "/app.velmora.quorvel-mac.desktop");
    EXPECT_TRUE(content.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(content.contains("\nType=Application\n"));
    EXPECT_TRUE(content.contains("\nExec=\"/opt/My App/quorvel\"\n"));
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(item.enabled());
    EXPECT_FALSE(QFile::exists(folder + "/app.velmora.quorvel-mac.desktop"));
    EXPECT_TRUE(item.setEnabled(false));
}

TEST(XdgLoginItem, UnsafePathIsRefusedAndDisabledEntriesCountAsOff) {
    QTemporaryDir d;
    // Written raw, the line break would end the Exec value and start a second Exec key.
    XdgLoginItem unsafe("/tmp/x\nExec=/bin/evil", d.path());
    EXPECT_FALSE(unsafe.setEnabled(true));
    EXPECT_FALSE(unsafe.enabled());
    EXPECT_FALSE(QFile::exists(d.path() + "/app.velmora.quorvel-mac.desktop"));

    // Opening for writing truncates, so the file holds one of the two off keys at a time.
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile f(d.path() + "/app.velmora.quorvel-mac.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nExec=/opt/q\n") + off + "\n");
        f.close();
        EXPECT_FALSE(XdgLoginItem("/opt/q", d.path()).enabled()) << off;
    }

    // An entry for a copy of the program at another place is not this program's; turning it on
    // writes this one's.
    XdgLoginItem moved("/opt/new place/q", d.path());
    // The entry left by the loop is still switched off; switching on must replace it, not just
    // find the file present.
    ASSERT_TRUE(XdgLoginItem("/opt/old/q", d.path()).setEnabled(true));
    EXPECT_TRUE(XdgLoginItem("/opt/old/q", d.path()).enabled());
    EXPECT_FALSE(moved.enabled());
    EXPECT_TRUE(moved.setEnabled(true));
    EXPECT_TRUE(moved.enabled());
}

TEST(XdgLoginItem, DefaultsToTheUsersAutostartFolder) {
    // Without a folder the entry lands in the configuration of whoever runs the test, so the last
    // step removes it.
    XdgLoginItem item("/opt/q");
    ASSERT_TRUE(item.setEnabled(true));
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/autostart/app.velmora.quorvel-mac.desktop";
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(item.setEnabled(false));
}

}  // namespace
