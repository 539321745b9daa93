#include "platform/linux/PortalGlobalHotKey.h"
#include "support/DBusRoundTrip.h"
#include "support/SyncWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

namespace {

using testsupport::spinUntil;

// The desktop portal's GlobalShortcuts as far as the hot key uses it, on the test's own bus.
class FakePortal : public QDBusVirtualObject {
public:
    QDBusConnection conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/1/quorvel");
    // What the last bind call asked for, kept for the tests to compare. The ids are added up over
    // all calls, while the properties and session are overwritten.
    QStringList boundIds;
    QVariantMap boundProps;
    QString boundSession;
    // The outcome sent back for a new session: 0 grants it, anything else is a refusal.
    uint response = 0;
    int sessionsCreated = 0;

    // Stops at the first step that fails. The object is registered before the name, so no call can
    // reach the service without finding it.
    bool start() {
        return conn.isConnected() && conn.registerVirtualObject(QString::fromLatin1(PortalGlobalHotKey::path), this) &&
               conn.registerService(QString::fromLatin1(PortalGlobalHotKey::service));
    }
    ~FakePortal() override {
        conn.unregisterService(QString::fromLatin1(PortalGlobalHotKey::service));
        conn.unregisterObject(QString::fromLatin1(PortalGlobalHotKey::path));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    QString introspect(const QString&) const override { return {}; }

    // Receives each call as a raw message, as a virtual object has no slots for Qt to match it
    // with. The options are read from the last argument, so a call must have at least one.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        const QVariantMap opts = qdbus_cast<QVariantMap>(m.arguments().constLast());
        // The request path is made from the caller's bus name and its token. A caller ":1.42" with
        // token "abc" gets .../request/1_42/abc, so it can work out the path and listen there
        // before the reply comes.
        QString sender = m.service().mid(1);
        sender.replace('.', '_');
        const QString req = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                .arg(sender, opts.value(QStringLiteral("handle_token")).toString());
        if (m.member() == QLatin1String("BindShortcuts")) {
            boundSession = qdbus_cast<QDBusObjectPath>(m.arguments().at(0)).path();
            // The shortcuts come as an array of pairs, an id and a property map. They are unpacked
            // by hand, and each begin needs its matching end or the argument is read out of step.
            const QDBusArgument a = m.arguments().at(1).value<QDBusArgument>();
            a.beginArray();
            while (!a.atEnd()) {
                QString id;
                QVariantMap props;
                a.beginStructure();
                a >> id >> props;
                a.endStructure();
                boundIds << id;
                boundProps = props;
            }
            a.endArray();
        }
        // The reply leaves before the outcome signal and on the same connection, so the caller
        // receives them in that order.
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(req))));
        if (m.member() == QLatin1String("CreateSession")) {
            ++sessionsCreated;
            QDBusMessage r = QDBusMessage::createSignal(req, QStringLiteral("org.freedesktop.portal.Request"),
                                                        QStringLiteral("Response"));
            // The session handle goes out as a plain string, and also with a refusal, so the hot
            // key must look at the outcome before it uses the handle.
            r << response << QVariantMap{{QStringLiteral("session_handle"), session}};
            c.send(r);
        }
        // Tells Qt the call has been dealt with; false would make it answer with an error.
        return true;
    }

    void activate(const QString& sessionPath, const QString& id) {
        QDBusMessage s =
            QDBusMessage::createSignal(QString::fromLatin1(PortalGlobalHotKey::path),
                                       QString::fromLatin1(PortalGlobalHotKey::interface), QStringLiteral("Activated"));
        // Here the session is an object path, unlike the string handle above, and the time is a
        // 64-bit number. D-Bus passes the types along, so they have to match what the hot key
        // expects.
        s << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(1) << QVariantMap();
        conn.send(s);
    }
};

constexpr GlobalHotKey::Combination ctrlAltR{'r', KeyModifier::Control | KeyModifier::Alt};

TEST(PortalGlobalHotKey, TriggerText) {
    // Modifiers come first, joined by plus signs, then the key: Control and Alt with r give
    // CTRL+ALT+r. Super is written LOGO, and the space key is spelled out because a blank would
    // not show.
    EXPECT_EQ(PortalGlobalHotKey::trigger(ctrlAltR), QStringLiteral("CTRL+ALT+r"));
    EXPECT_EQ(PortalGlobalHotKey::trigger({' ', KeyModifier::Shift | KeyModifier::Super}),
              QStringLiteral("SHIFT+LOGO+space"));
}

TEST(PortalGlobalHotKey, BindsInASessionAndRunsOnItsActivations) {
    FakePortal portal;
    if (!QDBusConnection::sessionBus().isConnected() || !portal.start()) GTEST_SKIP() << "no private bus";
    int presses = 0;
    PortalGlobalHotKey hotKey(QDBusConnection::sessionBus(), QStringLiteral("Ask Vessa"));
    // True means the request is on its way; the session and the binding follow later, hence the
    // wait for boundIds.
    ASSERT_TRUE(hotKey.grab(ctrlAltR, [&] { ++presses; }));
    ASSERT_TRUE(spinUntil([&] { return !portal.boundIds.isEmpty(); }));
    EXPECT_EQ(hotKey.session(), portal.session);
    // The bind call must name the session that the portal handed out in its signal.
    EXPECT_EQ(portal.boundSession, portal.session);
    EXPECT_EQ(portal.boundIds, QStringList{"vessa"});
    EXPECT_EQ(portal.boundProps.value("preferred_trigger").toString(), QStringLiteral("CTRL+ALT+r"));
    EXPECT_EQ(portal.boundProps.value("description").toString(), QStringLiteral("Ask Vessa"));

    // Another session's or another shortcut's activation runs nothing; ours runs once, later.
    portal.activate(QStringLiteral("/org/freedesktop/portal/desktop/session/1/other"), QStringLiteral("vessa"));
    portal.activate(portal.session, QStringLiteral("other"));
    portal.activate(portal.session, QStringLiteral("vessa"));
    ASSERT_TRUE(spinUntil([&] { return presses == 1; }));
    // The binding is not used up by its first press.
    portal.activate(portal.session, QStringLiteral("vessa"));
    ASSERT_TRUE(spinUntil([&] { return presses == 2; }));
}

TEST(PortalGlobalHotKey, ARefusedSessionBindsNothing) {
    FakePortal portal;
    if (!QDBusConnection::sessionBus().isConnected() || !portal.start()) GTEST_SKIP() << "no private bus";
    portal.response = 1;  // the user said no
    PortalGlobalHotKey hotKey(QDBusConnection::sessionBus(), QStringLiteral("Ask Vessa"));
    // The grab still reports success, since the refusal comes after it has returned.
    ASSERT_TRUE(hotKey.grab(ctrlAltR, [] {}));
    // The counter goes up before the outcome signal is sent, so reaching 1 does not yet mean that
    // the hot key has seen the refusal.
    ASSERT_TRUE(spinUntil([&] { return portal.sessionsCreated == 1; }));
    // The portal's answer has arrived once a round trip to the portal sent after it has.
    testsupport::roundTrip(QDBusConnection::sessionBus(), QString::fromLatin1(PortalGlobalHotKey::service));
    EXPECT_TRUE(hotKey.session().isEmpty());
    EXPECT_TRUE(portal.boundIds.isEmpty());
}

TEST(PortalGlobalHotKey, NoBusTakesNothing) {
    // A connection made from a name that was never opened is not connected, so the grab can fail
    // at once instead of waiting for an answer.
    PortalGlobalHotKey hotKey(QDBusConnection(QStringLiteral("quorvel-test-no-bus")), QStringLiteral("Ask Vessa"));
    EXPECT_FALSE(hotKey.grab(ctrlAltR, [] {}));
}

}  // namespace
