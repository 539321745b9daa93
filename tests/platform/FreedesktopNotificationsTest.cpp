/*
 * Checks the notification client against a server object in the same process that has its own bus
 * connection. A test posts a notice, waits until the server has recorded the call, then sends
 * action signals back and looks at what the client reports through its `activated` signal.
 * Messages cross the bus with a delay, so results are read only after a wait or a round trip.
 */
#include "platform/linux/FreedesktopNotifications.h"

#include "support/DBusRoundTrip.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QVariantMap>

namespace {

// Serves as the interface name too when signals are created, since the two are the same for this
// service.
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server on its own connection to the test's private bus.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QStringList caps;
    QList<Call> calls;
    QDBusConnection bus;

    NotificationServer(const QString& connectionName, QStringList c)
        : caps(std::move(c)), bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        // The object is registered before the name is claimed, so a client that sees the service
        // appear can call it straight away. The destructor goes the other way round and gives up
        // the name first.
        bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots);
        bus.registerService(serviceName);
    }
    ~NotificationServer() override {
        bus.unregisterService(serviceName);
        bus.unregisterObject(objectPath);
        // Qt keeps connections by name until they are closed, and connecting again under a name in
        // use would return the old one.
        QDBusConnection::disconnectFromBus(bus.name());
    }
    // `via` decides who the bus says the sender is. The path, interface and arguments are the same
    // either way, so a client can tell a forged click only by its sender.
    void sendAction(QDBusConnection& via, uint id, const QString& action) {
        QDBusMessage message = QDBusMessage::createSignal(objectPath, serviceName, QStringLiteral("ActionInvoked"));
        message << id << action;
        via.send(message);
    }
    // Returns once the client (on the session connection) has handled everything sent to it on
    // `via` before.
    static void drainClient(const QDBusConnection& via) {
        // D-Bus keeps messages from one connection to another in order, so the round trip must use
        // the same connection as the signals it is to follow.
        testsupport::roundTrip(via, QDBusConnection::sessionBus().baseService());
    }

public slots:
    QStringList GetCapabilities() { return caps; }
    // Qt derives the D-Bus signature from these parameter types, so even the unnamed ones must
    // stay as they are for a client's call to match.
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        calls.append({app, summary, body, actions, hints});
        // The size is taken after the append, so the first notice of each server gets id 41, the
        // number the tests click on.
        return uint(40 + calls.size());
    }
};

}  // namespace

TEST(FreedesktopNotifications, AvailableWhileAServiceIsThere) {
    // One client object lives through the service coming and going, so an answer from an earlier
    // call must not be reused.
    FreedesktopNotifications n;
    EXPECT_FALSE(testsupport::syncWait(n.available()));
    {
        NotificationServer server(QStringLiteral("may-co"), {"body"});
        EXPECT_TRUE(testsupport::syncWait(n.available()));
    }
    EXPECT_FALSE(testsupport::syncWait(n.available()));
}

TEST(FreedesktopNotifications, PostsWithDefaultActionAndReportsTheClick) {
    // The same text goes to both servers. One that lists "body-markup" must get it escaped, with
    // "<" sent as "&lt;", while the other must get it unchanged or it would show the escapes.
    const struct {
        const char* name;
        QStringList caps;
        QString body;
    } cases[] = {
        {"markup", {"body", "body-markup", "actions"}, "a &lt; b &amp; &lt;i&gt;c&lt;/i&gt;"},
        {"plain", {"body", "actions"}, "a < b & <i>c</i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationServer server(QStringLiteral("may-") + c.name, c.caps);
        FreedesktopNotifications n;
        EXPECT_TRUE(testsupport::syncWait(n.available()));
        QSignalSpy clicked(&n, &SystemNotifications::activated);

        n.post({"khoa-1", "Velmora", "a < b & <i>c</i>", "Mở"});
        ASSERT_TRUE(testsupport::spinUntil([&] { return server.calls.size() == 1; }));
        const auto& g = server.calls.first();
        EXPECT_EQ(g.app, "Quorvel");
        EXPECT_EQ(g.summary, "Velmora");
        EXPECT_EQ(g.body, c.body);
        EXPECT_EQ(g.actions, QStringList({"default", "Mở"}));
        EXPECT_TRUE(g.hints.contains("sound-name"));

        // Clicked until the client knows the notice's id and follows the new service; then every
        // click still on its way is let through before counting starts.
        ASSERT_TRUE(testsupport::spinUntil([&] {
            server.sendAction(server.bus, 41, "default");
            return testsupport::spinUntil([&] { return !clicked.isEmpty(); }, 100);
        }));
        NotificationServer::drainClient(server.bus);
        // The signal carries the id given to post(), not the server's 41, so the client has to map
        // one to the other.
        EXPECT_EQ(clicked.first().first().toString(), "khoa-1");
        clicked.clear();

        // Another action, an unknown notice, and a click sent by someone else do nothing.
        server.sendAction(server.bus, 41, "khac");
        server.sendAction(server.bus, 99, "default");
        QDBusConnection stranger =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("la-") + c.name);
        server.sendAction(stranger, 41, "default");
        // Order holds only within one connection, so both senders are drained before the count is
        // trusted to be final.
        NotificationServer::drainClient(stranger);
        NotificationServer::drainClient(server.bus);
        EXPECT_TRUE(clicked.isEmpty());
        // A real click at the end shows that the client was still listening while it ignored the
        // others, and that one click is reported once.
        server.sendAction(server.bus, 41, "default");
        ASSERT_TRUE(testsupport::spinUntil([&] { return !clicked.isEmpty(); }));
        NotificationServer::drainClient(server.bus);
        ASSERT_EQ(clicked.size(), 1);
        EXPECT_EQ(clicked.first().first().toString(), "khoa-1");
        QDBusConnection::disconnectFromBus(stranger.name());
    }
}

#include "FreedesktopNotificationsTest.moc"
