// The one main of every test program: an offscreen application and a private, temporary
// home so that no test reads or writes the user's files, settings or secrets.
#include "support/UnreachableUrl.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <QFile>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + "/quorvel-test-XXXXXX");
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    const auto sub = [&](const char* name) {
        const QByteArray p = h + "/" + name;
        QDir().mkpath(QString::fromUtf8(p));
        return p;
    };
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", sub(".config").constData(), 1);
    setenv("XDG_DATA_HOME", sub(".local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", sub(".cache").constData(), 1);
    setenv("XDG_STATE_HOME", sub(".local/state").constData(), 1);
    const QByteArray runtime = sub("runtime");
    QFile::setPermissions(QString::fromUtf8(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("BRISNEL_TEVRIK_URL");
    // Requests follow the system's proxy: a test sets its own, never the machine's.
    for (const char* proxy :
         {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
        unsetenv(proxy);
    // No test may reach the real translation service: its hosts point where nothing listens
    // until a test starts the fake one.
    setenv("QUORVEL_DICH_URL", testsupport::unreachableUrl, 1);
    setenv("QUORVEL_DICH_PHU_URL", testsupport::unreachableUrl, 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The test runner starts each program on a bus of its own; without one no test may
    // reach the user's session bus.
    if (qgetenv("QUORVEL_PRIVATE_BUS") != "1")
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus", 1);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Quorvel");
    // Services the private bus starts on demand (the accessibility bus, the settings service)
    // live in the temporary home too, and keep their settings in memory.
    if (qgetenv("QUORVEL_PRIVATE_BUS") == "1") {
        QMap<QString, QString> env;
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        m << QVariant::fromValue(env);
        const QDBusMessage r = QDBusConnection::sessionBus().call(m);
        if (r.type() != QDBusMessage::ReplyMessage) qWarning("private bus: %s", qPrintable(r.errorMessage()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
