#include "platform/linux/SessionBusInstance.h"
#include "support/SyncWait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;

// The second launch: this test program run again on the same private bus.
TEST(SessionBusInstanceChild, SecondLaunch) {
    if (qgetenv("QUORVEL_INSTANCE_CHILD") != "1") GTEST_SKIP() << "run by SessionBusInstance.SecondLaunchShowsTheFirst";
    auto ban = SessionBusInstance::forSession();
    EXPECT_FALSE(ban->claim());
}

TEST(SessionBusInstance, SecondLaunchShowsTheFirst) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no private bus";
    auto dau = SessionBusInstance::forSession();
    ASSERT_TRUE(dau->claim());
    QSignalSpy hien(dau.get(), &SingleInstance::activated);

    QProcess hai;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_INSTANCE_CHILD", "1");
    hai.setProcessEnvironment(env);
    hai.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    hai.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SessionBusInstanceChild.SecondLaunch"});
    ASSERT_TRUE(hai.waitForStarted());
    // The first copy answers from its event loop while the second waits for it.
    ASSERT_TRUE(spinUntil([&] { return hai.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(hai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hai.exitCode(), 0) << hai.readAllStandardOutput().toStdString();
    ASSERT_TRUE(spinUntil([&] { return hien.count() == 1; }));

    // Once the first copy is gone the name is free for the next launch.
    dau.reset();
    auto ba = SessionBusInstance::forSession();
    EXPECT_TRUE(ba->claim());
}

TEST(SessionBusInstance, WithoutABusALockFileKeepsOneCopy) {
    QTemporaryDir dir;
    const QString lock = dir.filePath("quorvel.lock");
    const QDBusConnection khongBus(QStringLiteral("quorvel-test-no-bus"));
    ASSERT_FALSE(khongBus.isConnected());

    auto dau = std::make_unique<SessionBusInstance>(khongBus, lock);
    ASSERT_TRUE(dau->claim());
    SessionBusInstance hai(khongBus, lock);
    EXPECT_FALSE(hai.claim());
    dau.reset();
    SessionBusInstance ba(khongBus, lock);
    EXPECT_TRUE(ba.claim());
}

}  // namespace
