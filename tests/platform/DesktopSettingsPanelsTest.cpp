// Finding and starting the desktop's notification settings.
#include "platform/linux/DesktopSettingsPanels.h"
#include "support/SyncWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in panel program that writes its arguments to `out`.
void fakeProgram(const QTemporaryDir& dir, const QString& name, const QString& out) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The single quotes keep a path with spaces whole. Even without arguments echo writes a
    // newline, so a run always leaves a file that is not empty.
    f.write("#!/bin/sh\necho \"$@\" > '" + out.toUtf8() + "'\n");
    // Closing flushes the script and drops the write handle; Linux refuses to execute a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST(DesktopSettingsPanels, PicksGnomeThenKdeAndNothingWhenNeither) {
    const struct {
        QStringList installed;
        const char* program;
        const char* argument;
    } cases[] = {
        {{"gnome-control-center", "kcmshell6"}, "gnome-control-center", "notifications"},
        {{"kcmshell6", "systemsettings"}, "kcmshell6", "kcm_notifications"},
        {{"kcmshell5"}, "kcmshell5", "kcm_notifications"},
        {{"systemsettings"}, "systemsettings", "kcm_notifications"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        // A new directory for each row, so that a program from an earlier row cannot be found in a
        // later one.
        QTemporaryDir dir;
        for (const QString& p : c.installed) fakeProgram(dir, p, dir.filePath("out"));
        DesktopSettingsPanels panels(dir.path());
        EXPECT_EQ(panels.hasNotificationSettings(), !c.installed.isEmpty());
        // With nothing installed the program must be empty, since the file name of an empty path
        // is the empty string in the last row.
        EXPECT_EQ(QFileInfo(panels.program()).fileName(), QString::fromLatin1(c.program));
        if (!c.installed.isEmpty()) {
            EXPECT_EQ(panels.arguments(), QStringList{QString::fromLatin1(c.argument)});
        }
        // With nothing installed, opening does nothing.
        panels.openNotificationSettings();
    }
}

TEST(DesktopSettingsPanels, OpensTheFoundPanel) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    fakeProgram(dir, "kcmshell6", out);
    DesktopSettingsPanels panels(dir.path());
    panels.openNotificationSettings();
    // The panel runs as a process of its own, so its output comes later. The shell creates the
    // file empty before echo fills it; waiting for a size above zero avoids reading too early.
    ASSERT_TRUE(testsupport::spinUntil([&] { return QFile(out).size() > 0; }, 10000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Trimming takes off the newline that echo adds.
    EXPECT_EQ(f.readAll().trimmed(), "kcm_notifications");
}
