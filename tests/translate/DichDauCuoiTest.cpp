// Quick translate end to end on an X server of the test's own: a text field in another process
// with accessibility on, its text selected, a double Control typed through XTest, the fake
// service answering, and the field's text replaced while the clipboard stays as it was.
#include "core/NgonNguTam.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxKeyWatch.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/X11FrontWindow.h"
#include "platform/linux/XTestKeyPoster.h"
#include "support/FakeTranslate.h"
#include "support/SyncWait.h"
#include "support/Xvfb.h"
#include "translate/BongDich.h"
#include "translate/DichNhanh.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using testsupport::spinUntil;
using testsupport::syncWait;

const QString nguon = QStringLiteral("Xin chào các bạn");
const QString cuaBanTam = QStringLiteral("giữ nguyên");

// The other application: run by the test below in a process of its own on the test's display.
// It says READY once its field has the focus, and on "quit" prints the field's text and the
// clipboard's.
TEST(DichDauCuoi, DISABLED_OTuNhap) {
    QLineEdit o;
    o.setText(nguon);
    o.resize(300, 40);
    QApplication::clipboard()->setText(cuaBanTam);
    o.show();
    o.activateWindow();
    o.setFocus();
    o.selectAll();
    ASSERT_TRUE(spinUntil([&] { return o.hasFocus(); }, 10000));
    std::printf("READY\n");
    std::fflush(stdout);
    bool het = false;
    QSocketNotifier vao(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&vao, &QSocketNotifier::activated, [&] {
        char buf[64];
        const auto n = ::read(STDIN_FILENO, buf, sizeof buf);
        Q_UNUSED(n);
        het = true;
    });
    spinUntil([&] { return het; }, 50000);
    std::printf("TEXT:%s\nCLIP:%s\n", o.text().toUtf8().constData(),
                QApplication::clipboard()->text().toUtf8().constData());
    std::fflush(stdout);
}

QString giaTri(const QByteArray& ra, const QByteArray& khoa) {
    for (const QByteArray& dong : ra.split('\n'))
        if (dong.startsWith(khoa)) return QString::fromUtf8(dong.mid(khoa.size()));
    return QStringLiteral("<none>");
}

TEST(DichDauCuoi, DoubleControlReplacesTheSelectedTextOfAnotherApplication) {
    for (const char* can : {"xdotool", "Xvfb"})
        if (QStandardPaths::findExecutable(can).isEmpty()) GTEST_SKIP() << "no " << can;
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!QFile::exists(launcher)) GTEST_SKIP() << "no accessibility bus launcher";
    if (qgetenv("QUORVEL_PRIVATE_BUS") != "1") GTEST_SKIP() << "needs the test's own session bus";

    testsupport::Xvfb x;
    ASSERT_TRUE(x.batDau(QStringLiteral("800x600x24")));
    qputenv("DISPLAY", x.display);

    // The accessibility bus of this test alone: started here, on the test's session bus, with
    // the test's home and runtime folders, before anything could have it started by activation.
    QProcess bus;
    bus.setProgram(launcher);
    bus.setArguments({QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=0")});
    // Its settings stay in memory: the desktop's settings service of the user is never started.
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert("GSETTINGS_BACKEND", "memory");
    bus.setProcessEnvironment(busEnv);
    bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus.start();
    ASSERT_TRUE(bus.waitForStarted());
    const auto dungBus = qScopeGuard([&] {
        bus.terminate();
        bus.waitForFinished(5000);
    });
    ASSERT_TRUE(spinUntil([] { return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus").value(); },
                          10000));

    NgonNguTam nn("vi");
    testsupport::FakeTranslate fake;
    fake.translateWith([](const QString& text, const QString& target) -> std::optional<std::pair<QString, QString>> {
        if (text == nguon && target == QLatin1String("en")) return std::pair<QString, QString>{"Hello, friends", "vi"};
        return std::nullopt;
    });

    auto truyCap = std::make_shared<AtspiAccessibility>();
    auto banTam = std::make_shared<QtPasteboard>();
    DichNhanh::MoiTruong mt;
    mt.phim = std::make_shared<LinuxKeyWatch>();
    mt.truyCap = truyCap;
    mt.phimGia = std::make_shared<XTestKeyPoster>();
    mt.banTam = banTam;
    mt.cuaSoTruoc = std::make_shared<X11FrontWindow>();
    DichNhanh dich(true, QString(), mt);
    ASSERT_TRUE(static_cast<LinuxKeyWatch&>(*mt.phim).x11());

    // Accessibility is off until asked for.
    EXPECT_FALSE(syncWait(truyCap->trusted()));
    syncWait(dich.xinQuyenXong());
    ASSERT_TRUE(dich.coQuyen());

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.remove("DISPLAY");
    env.insert("GSETTINGS_BACKEND", "memory");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=DichDauCuoi.DISABLED_OTuNhap", "-display",
               QString::fromLatin1(x.display)});
    ASSERT_TRUE(app.waitForStarted());
    const auto dungApp = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    });
    QByteArray ra;
    ASSERT_TRUE(spinUntil([&] {
        ra += app.readAllStandardOutput();
        return ra.contains("READY\n") || app.state() == QProcess::NotRunning;
    }, 20000));
    ASSERT_TRUE(ra.contains("READY\n")) << ra.constData() << app.readAllStandardError().constData();

    // The field's focus reached us through the accessibility bus.
    ASSERT_TRUE(spinUntil([&] { return truyCap->focused().has_value(); }, 10000));
    const auto chon = syncWait(truyCap->focusedSelection());
    ASSERT_TRUE(chon);
    EXPECT_EQ(chon->text, nguon);
    EXPECT_EQ(chon->editable, std::optional<bool>(true));

    // What the keyboard sent, to tell a lost key from a run that went wrong.
    LinuxKeyWatch ghi;
    QStringList phimThay;
    ghi.start([&](const KeyEvent& e) {
        phimThay.append(QString::number(int(e.type)) + "/" + QString::number(int(e.key)) + "/" + QString::number(e.modifiers));
    });
    bool xong = false;
    QObject::connect(&dich, &DichNhanh::chayXong, [&] { xong = true; });
    QProcess go;
    go.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    go.start("xdotool", {"key", "--delay", "60", "Control_L", "Control_L"});
    ASSERT_TRUE(go.waitForFinished(10000));
    ASSERT_TRUE(spinUntil([&] { return xong; }, 20000))
        << "keys: " << phimThay.join(' ').toStdString() << "; running: " << dich.dangChay()
        << "; bubble: " << dich.bong().model().noiDung().toStdString() << "; requests: " << fake.requests().size();

    EXPECT_EQ(dich.bong().model().noiDung(), "Hello, friends");
    EXPECT_EQ(dich.bong().model().chuDuoi(), "Đã thay bằng bản dịch · ⌘Z để hoàn tác");
    EXPECT_EQ(fake.requests().size(), 1);

    app.write("quit\n");
    ASSERT_TRUE(spinUntil([&] {
        ra += app.readAllStandardOutput();
        return ra.contains("CLIP:") || app.state() == QProcess::NotRunning;
    }, 10000));
    app.waitForFinished(10000);
    ra += app.readAllStandardOutput();
    EXPECT_EQ(giaTri(ra, "TEXT:"), "Hello, friends");
    EXPECT_EQ(giaTri(ra, "CLIP:"), cuaBanTam);

    mt.phim->stop();
    qunsetenv("DISPLAY");
}

}  // namespace
