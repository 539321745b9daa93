// The real program with DISPLAY naming an X server that is not there: captures still draw, and a
// normal launch says so in one line and goes on serving the display without windows.
#include "ChayQuorvel.h"

#include "support/TakenPort.h"

#include <QFileInfo>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A display number no X server of this machine uses.
QString manHinhTrong() {
    for (int n = 4700; n < 5700; ++n) {
        const QString so = QString::number(n);
        if (!QFileInfo::exists("/tmp/.X11-unix/X" + so) && !QFileInfo::exists("/tmp/.X" + so + "-lock"))
            return ":" + so;
    }
    return {};
}

QProcessEnvironment moiTruong(const chupthu::Lan& l, const QString& manHinh) {
    QProcessEnvironment env = chupthu::moiTruong(l);
    env.insert(QStringLiteral("DISPLAY"), manHinh);
    const QString chay = l.duong(QStringLiteral("run"));
    QDir().mkpath(chay);
    QFile::setPermissions(chay, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), chay);
    return env;
}

// The body of one "GET /do" to the local display server, empty while nothing answers.
QByteArray hoi(quint16 cong) {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), cong);
    if (!s.waitForConnected(2000)) return {};
    s.write("GET /do HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray tra;
    while (s.waitForReadyRead(3000)) tra += s.readAll();
    return tra;
}

}  // namespace

TEST(ManHinhKhongMo, CapturesDrawOffscreen) {
    const QString manHinh = manHinhTrong();
    ASSERT_FALSE(manHinh.isEmpty());
    chupthu::Lan l;
    QProcess p;
    p.setProcessEnvironment(moiTruong(l, manHinh));
    p.setWorkingDirectory(l.thuMuc());
    p.start(QStringLiteral(QUORVEL_BIN), {QStringLiteral("--chup-bang"), l.duong("bang.png"), "640", "200"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(l.duong("bang.png")).size(), QSize(1280, 400));
}

TEST(ManHinhKhongMo, NormalLaunchSaysSoOnceAndKeepsServing) {
    const QString manHinh = manHinhTrong();
    ASSERT_FALSE(manHinh.isEmpty());
    testsupport::TakenPort cong;
    ASSERT_NE(cong.port(), 0);
    chupthu::Lan l;
    QProcessEnvironment env = moiTruong(l, manHinh);
    env.insert(QStringLiteral("QUORVEL_WEB_CONG"), QString::number(cong.port()));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(l.thuMuc());
    cong.release();
    p.start(QStringLiteral(QUORVEL_BIN), {});
    ASSERT_TRUE(p.waitForStarted());
    // The server answers 503 until the first reading, then with readings; either way it runs.
    QByteArray tra;
    const bool phucVu = testsupport::spinUntil(
        [&] {
            if (p.state() == QProcess::NotRunning) return true;
            tra = hoi(cong.port());
            return tra.startsWith("HTTP/1.1 200");
        },
        200000);
    const bool conChay = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(10000);
    const QString loi = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_TRUE(phucVu);
    EXPECT_TRUE(conChay) << loi.toStdString();
    EXPECT_TRUE(tra.contains("\"cpuTen\"")) << tra.toStdString();
    const QString dong = QStringLiteral("Cannot open display ") + manHinh +
                         QStringLiteral(": running without windows; readings are still served on the home network.\n");
    EXPECT_EQ(loi.count(dong), 1) << loi.toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
