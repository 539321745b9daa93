// Programs started to outlive this one (a browser, a settings panel, the swap script) get the
// limit on open files this process was started with, not the one it raised for itself.
#include "platform/DetachedProcess.h"
#include "platform/linux/DesktopSettingsPanels.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/OpenFileLimit.h"
#include "support/SyncWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

namespace {

// A file that cannot be opened reads as empty, just like one with nothing in it, so callers wait
// for the file to exist first.
QByteArray doc(const QString& tep) {
    QFile f(tep);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in program that writes its soft limit, its folder and its arguments to `out`, one a
// line, once it has written them all.
void fakeProgram(const QString& path, const QString& out) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines go to a ".part" file and mv then renames it within the same folder, so `out` is
    // complete from the moment it exists. waitFor depends on this, since it checks only for
    // existence. The path stands in single quotes in the script and so must hold none itself.
    f.write("#!/bin/sh\n{ ulimit -Sn; pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + out.toUtf8() +
            ".part'\nmv '" + out.toUtf8() + ".part' '" + out.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Keeps the limits the test process came with in before_, and a copy with a soft limit of 200 in
// low_. After SetUp the process runs at its hard limit, so a started program that reports 200
// cannot have simply inherited the raised one.
class DetachedProcessThu : public ::testing::Test {
protected:
    rlimit before_{};
    rlimit low_{};
    QTemporaryDir dir_;

    // The process starts under a low soft limit and raises it, as the program does.
    void SetUp() override {
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before_), 0);
        // The hard limit must be a finite number above 200, or there would be no raised value to
        // tell from the low one.
        if (before_.rlim_max == RLIM_INFINITY || before_.rlim_max <= 200) GTEST_SKIP() << "no hard limit to raise to";
        low_ = before_;
        // Only the soft limit drops. A process without privileges can raise that again up to the
        // hard limit, but could not get back a lowered hard limit.
        low_.rlim_cur = 200;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low_), 0);
        OpenFileLimit::raise();
        ASSERT_EQ(OpenFileLimit::current(), long(before_.rlim_max));
    }
    void TearDown() override { ::setrlimit(RLIMIT_NOFILE, &before_); }

    // Polls for up to 20 seconds. A timeout is only a non-fatal failure here: doc then gives an
    // empty array, which splits into one empty line, and the caller's demand for at least two
    // lines ends the test.
    QList<QByteArray> waitFor(const QString& out) {
        EXPECT_TRUE(testsupport::spinUntil([&] { return QFile::exists(out); }, 20000)) << out.toStdString();
        return doc(out).split('\n');
    }
};

}  // namespace

TEST_F(DetachedProcessThu, EveryStarterGivesTheLimitTheProcessStartedWith) {
    const QString program = dir_.filePath(QStringLiteral("xdg-open"));
    const QString out = dir_.filePath(QStringLiteral("out"));
    fakeProgram(program, out);
    // The same script under the name of the settings program, so it reports in the same way when
    // the panel starter runs it.
    QFile::link(program, dir_.filePath(QStringLiteral("gnome-control-center")));
    const QString work = dir_.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(work));
    struct Case {
        const char* name;
        std::function<void()> start;
        QString folder;
        QList<QByteArray> arguments;
    };
    const QList<Case> cases{
        {"the swap script's way",
         [&] {
             // The shell takes the script's path as its own first argument, so the script sees
             // just the two that follow. The blank, the quotes and the dollar sign must arrive as
             // written, which shows that no shell has split or expanded them on the way.
             EXPECT_EQ(
                 DetachedProcess::start(QStringLiteral("/bin/sh"), {program, QStringLiteral("a b"), "'$x'"}, work),
                 QString());
         },
         work,
         {"a b", "'$x'"}},
        {"a settings panel",
         [&] { DesktopSettingsPanels(dir_.path()).openNotificationSettings(); },
         QDir::currentPath(),
         {"notifications"}},
        {"a browser",
         [&] { DesktopUrlOpener(dir_.path()).open(QUrl(QStringLiteral("https://example.invalid/a?b=c d"))); },
         QDir::currentPath(),
         {"https://example.invalid/a?b=c%20d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, waitFor would return at once with the lines of the case before.
        QFile::remove(out);
        c.start();
        const QList<QByteArray> lines = waitFor(out);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QByteArray::number(qulonglong(low_.rlim_cur)));
        // Both sides are made canonical because the shell may print a folder by another path,
        // through a symbolic link for instance.
        EXPECT_EQ(QDir(QString::fromLocal8Bit(lines[1])).canonicalPath(), QDir(c.folder).canonicalPath());
        // The output ends in a newline, so the split leaves an empty last entry. For the panel the
        // lines are 200, the folder, "notifications" and "", and mid(2, 1) takes just the third.
        EXPECT_EQ(lines.mid(2, c.arguments.size()), c.arguments);
    }
    // This process keeps its own.
    EXPECT_EQ(OpenFileLimit::current(), long(before_.rlim_max));
}

TEST_F(DetachedProcessThu, SaysWhatFailed) {
    const struct {
        QString program;
        QString folder;
        const char* said;
    } cases[] = {
        {QStringLiteral("quorvel-no-such-program"), QString(), "cannot find quorvel-no-such-program"},
        {QStringLiteral("/nonexistent/program"), QString(), "cannot run /nonexistent/program: "},
        {QStringLiteral("/bin/true"), QStringLiteral("/nonexistent/folder"), "cannot enter /nonexistent/folder: "},
    };
    // An empty answer means success, so each case must give text. Just its beginning is compared,
    // because the messages that end in a colon go on with a reason that is not fixed here.
    for (const auto& c : cases)
        EXPECT_TRUE(DetachedProcess::start(c.program, {}, c.folder).startsWith(c.said)) << c.said;
}

TEST(DesktopUrlOpener, XdgOpenFirstThenTheBrowserVariable) {
    QTemporaryDir dir;
    for (const char* p : {"firefox", "mybrowser"}) {
        QFile f(dir.filePath(QString::fromLatin1(p)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // The files stay empty because command() only builds a command line and nothing is run.
        // They do need the execute permission to count as programs.
        f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    const QUrl web(QStringLiteral("https://example.invalid/"));
    const QUrl mail(QStringLiteral("mailto:a@example.invalid"));
    // A null array means the variable was not set, as opposed to set but empty. The end of the
    // test uses this to put back the right one of the two.
    const QByteArray saved = qgetenv("BROWSER");
    qputenv("BROWSER", "mybrowser");
    const DesktopUrlOpener opener(dir.path());
    EXPECT_EQ(opener.command(web), QStringList({dir.filePath(QStringLiteral("mybrowser")), web.toString()}));
    // Mail is no browser's.
    EXPECT_EQ(opener.command(mail), QStringList());
    // The copy keeps the execute permission. The opener was made before this file existed, so it
    // has to look for programs at each call and not just once when it is constructed.
    QFile::copy(dir.filePath(QStringLiteral("firefox")), dir.filePath(QStringLiteral("xdg-open")));
    EXPECT_EQ(opener.command(mail), QStringList({dir.filePath(QStringLiteral("xdg-open")), mail.toString()}));
    EXPECT_EQ(opener.command(web), QStringList({dir.filePath(QStringLiteral("xdg-open")), web.toString()}));
    qputenv("BROWSER", saved);
    if (saved.isNull()) qunsetenv("BROWSER");
}
