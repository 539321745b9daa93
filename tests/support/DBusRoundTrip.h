#pragma once
// Waits until a D-Bus peer has answered everything sent to it before: a Ping to `service` over
// `via` returns only after the bus delivered what came earlier on that connection, and every
// connection answers Ping as it reads. What the answers brought is then run from the event queue.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace testsupport {

inline void roundTrip(const QDBusConnection& via, const QString& service) {
    via.call(QDBusMessage::createMethodCall(service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                            QStringLiteral("Ping")));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
