#include "platform/linux/XdgLoginItem.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString doc(const QString& duong) {
    QFile f(duong);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(XdgLoginItem, ExecIsQuotedAndEscaped) {
    struct Ca {
        QString duong, exec;
    };
    const Ca bang[] = {
        {"/opt/quorvel/quorvel", R"("/opt/quorvel/quorvel")"},
        {"/home/u/My Apps/quorvel", R"("/home/u/My Apps/quorvel")"},
        {R"(/home/u/a"b$c`d\e)", R"("/home/u/a\\"b\\$c\\`d\\\\e")"},
        {"/home/u/100%/q;rm -rf ~", R"("/home/u/100%%/q;rm -rf ~")"},
        {"/home/u/line\nbreak", ""},
        {"/home/u/cr\rq", ""},
        {"relative/quorvel", ""},
    };
    for (const auto& c : bang) EXPECT_EQ(XdgLoginItem::execCho(c.duong), c.exec) << c.duong.toStdString();
}

TEST(XdgLoginItem, RegisterAndUnregister) {
    QTemporaryDir d;
    const QString thuMuc = d.path() + "/autostart";
    XdgLoginItem muc("/opt/My App/quorvel", thuMuc);
    EXPECT_FALSE(muc.enabled());
    EXPECT_TRUE(muc.setEnabled(true));
    EXPECT_TRUE(muc.enabled());
    const QString noiDung = doc(thuMuc + "/app.velmora.quorvel-mac.desktop");
    EXPECT_TRUE(noiDung.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(noiDung.contains("\nType=Application\n"));
    EXPECT_TRUE(noiDung.contains("\nExec=\"/opt/My App/quorvel\"\n"));
    EXPECT_TRUE(muc.setEnabled(false));
    EXPECT_FALSE(muc.enabled());
    EXPECT_FALSE(QFile::exists(thuMuc + "/app.velmora.quorvel-mac.desktop"));
    EXPECT_TRUE(muc.setEnabled(false));
}

TEST(XdgLoginItem, UnsafePathIsRefusedAndDisabledEntriesCountAsOff) {
    QTemporaryDir d;
    XdgLoginItem xau("/tmp/x\nExec=/bin/evil", d.path());
    EXPECT_FALSE(xau.setEnabled(true));
    EXPECT_FALSE(xau.enabled());
    EXPECT_FALSE(QFile::exists(d.path() + "/app.velmora.quorvel-mac.desktop"));

    for (const char* tat : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile f(d.path() + "/app.velmora.quorvel-mac.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nExec=/opt/q\n") + tat + "\n");
        f.close();
        EXPECT_FALSE(XdgLoginItem("/opt/q", d.path()).enabled()) << tat;
    }

    // An entry for a copy of the program at another place is not this program's; turning it on
    // writes this one's.
    XdgLoginItem daDoi("/opt/new place/q", d.path());
    ASSERT_TRUE(XdgLoginItem("/opt/old/q", d.path()).setEnabled(true));
    EXPECT_TRUE(XdgLoginItem("/opt/old/q", d.path()).enabled());
    EXPECT_FALSE(daDoi.enabled());
    EXPECT_TRUE(daDoi.setEnabled(true));
    EXPECT_TRUE(daDoi.enabled());
}

TEST(XdgLoginItem, DefaultsToTheUsersAutostartFolder) {
    XdgLoginItem muc("/opt/q");
    ASSERT_TRUE(muc.setEnabled(true));
    const QString tep = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/app.velmora.quorvel-mac.desktop";
    EXPECT_TRUE(QFile::exists(tep));
    EXPECT_TRUE(muc.setEnabled(false));
}

}  // namespace
