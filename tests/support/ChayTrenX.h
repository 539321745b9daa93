#pragma once
// Runs one disabled test of this test program in a child process on an X server of its own, and
// checks that it passed. The child gets the display as `-display`, and in QUORVEL_THU_X for the
// programs it starts there (a compositor).
#include "support/SyncWait.h"
#include "support/Xvfb.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

inline void chayTrenX(const QString& loc, int hanMs, const QString& manHinh = QStringLiteral("1600x1000x24")) {
    Xvfb x;
    if (!x.batDau(manHinh)) GTEST_SKIP() << "no Xvfb";
    QProcess con;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUORVEL_THU_X"), QString::fromLatin1(x.display));
    con.setProcessEnvironment(env);
    con.setProcessChannelMode(QProcess::MergedChannels);
    con.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + loc,
               QStringLiteral("-display"), QString::fromLatin1(x.display)});
    ASSERT_TRUE(con.waitForStarted());
    QByteArray ra;
    const bool xong = spinUntil(
        [&] {
            ra += con.readAll();
            return con.state() == QProcess::NotRunning;
        },
        hanMs);
    if (!xong) {
        con.kill();
        con.waitForFinished(5000);
    }
    ra += con.readAll();
    ASSERT_TRUE(xong) << ra.toStdString();
    EXPECT_EQ(con.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(con.exitCode(), 0) << ra.toStdString();
    EXPECT_TRUE(ra.contains("[  PASSED  ] 1 test")) << ra.toStdString();
}

}  // namespace testsupport
