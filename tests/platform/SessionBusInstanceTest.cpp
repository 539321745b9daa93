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
    auto second = SessionBusInstance::forSession();
    EXPECT_FALSE(second->claim());
}

TEST(SessionBusInstance, SecondLaunchShowsTheFirst) {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no private bus";
    auto first = SessionBusInstance::forSession();
    ASSERT_TRUE(first->claim());
    QSignalSpy activated(first.get(), &SingleInstance::activated);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_INSTANCE_CHILD", "1");
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SessionBusInstanceChild.SecondLaunch"});
    ASSERT_TRUE(second.waitForStarted());
    // The first copy answers from its event loop while the second waits for it.
    ASSERT_TRUE(spinUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    ASSERT_TRUE(spinUntil([&] { return activated.count() == 1; }));

    // Once the first copy is gone the name is free for the next launch.
    first.reset();
    auto third = SessionBusInstance::forSession();
    EXPECT_TRUE(third->claim());
}

TEST(SessionBusInstance, WithoutABusALockFileKeepsOneCopy) {
    QTemporaryDir dir;
    const QString lock = dir.filePath("quorvel.lock");
    const QDBusConnection noBus(QStringLiteral("quorvel-test-no-bus"));
    ASSERT_FALSE(noBus.isConnected());

    auto first = std::make_unique<SessionBusInstance>(noBus, lock);
    ASSERT_TRUE(first->claim());
    SessionBusInstance second(noBus, lock);
    EXPECT_FALSE(second.claim());
    first.reset();
    SessionBusInstance third(noBus, lock);
    EXPECT_TRUE(third.claim());
}

}  // namespace
