#include "platform/linux/PortalGlobalHotKey.h"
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
class PortalGia : public QDBusVirtualObject {
public:
    QDBusConnection conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal-gia"));
    QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/1/quorvel");
    QStringList boundIds;
    QVariantMap boundProps;
    QString boundSession;
    uint tra = 0;
    int taoLan = 0;

    bool batDau() {
        return conn.isConnected() && conn.registerVirtualObject(QString::fromLatin1(PortalGlobalHotKey::path), this) &&
               conn.registerService(QString::fromLatin1(PortalGlobalHotKey::service));
    }
    ~PortalGia() override {
        conn.unregisterService(QString::fromLatin1(PortalGlobalHotKey::service));
        conn.unregisterObject(QString::fromLatin1(PortalGlobalHotKey::path));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-gia"));
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        const QVariantMap opts = qdbus_cast<QVariantMap>(m.arguments().constLast());
        QString sender = m.service().mid(1);
        sender.replace('.', '_');
        const QString req = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                .arg(sender, opts.value(QStringLiteral("handle_token")).toString());
        if (m.member() == QLatin1String("BindShortcuts")) {
            boundSession = qdbus_cast<QDBusObjectPath>(m.arguments().at(0)).path();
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
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(req))));
        if (m.member() == QLatin1String("CreateSession")) {
            ++taoLan;
            QDBusMessage r = QDBusMessage::createSignal(req, QStringLiteral("org.freedesktop.portal.Request"),
                                                        QStringLiteral("Response"));
            r << tra << QVariantMap{{QStringLiteral("session_handle"), session}};
            c.send(r);
        }
        return true;
    }

    void nhan(const QString& phien, const QString& id) {
        QDBusMessage s = QDBusMessage::createSignal(QString::fromLatin1(PortalGlobalHotKey::path),
                                                    QString::fromLatin1(PortalGlobalHotKey::interface),
                                                    QStringLiteral("Activated"));
        s << QVariant::fromValue(QDBusObjectPath(phien)) << id << qulonglong(1) << QVariantMap();
        conn.send(s);
    }
};

constexpr GlobalHotKey::Combination ctrlAltR{'r', KeyModifier::Control | KeyModifier::Alt};

TEST(PortalGlobalHotKey, TriggerText) {
    EXPECT_EQ(PortalGlobalHotKey::trigger(ctrlAltR), QStringLiteral("CTRL+ALT+r"));
    EXPECT_EQ(PortalGlobalHotKey::trigger({' ', KeyModifier::Shift | KeyModifier::Super}),
              QStringLiteral("SHIFT+LOGO+space"));
}

TEST(PortalGlobalHotKey, BindsInASessionAndRunsOnItsActivations) {
    PortalGia portal;
    if (!QDBusConnection::sessionBus().isConnected() || !portal.batDau()) GTEST_SKIP() << "no private bus";
    int lan = 0;
    PortalGlobalHotKey phim(QDBusConnection::sessionBus(), QStringLiteral("Ask Vessa"));
    ASSERT_TRUE(phim.grab(ctrlAltR, [&] { ++lan; }));
    ASSERT_TRUE(spinUntil([&] { return !portal.boundIds.isEmpty(); }));
    EXPECT_EQ(phim.session(), portal.session);
    EXPECT_EQ(portal.boundSession, portal.session);
    EXPECT_EQ(portal.boundIds, QStringList{"vessa"});
    EXPECT_EQ(portal.boundProps.value("preferred_trigger").toString(), QStringLiteral("CTRL+ALT+r"));
    EXPECT_EQ(portal.boundProps.value("description").toString(), QStringLiteral("Ask Vessa"));

    // Another session's or another shortcut's activation runs nothing; ours runs once, later.
    portal.nhan(QStringLiteral("/org/freedesktop/portal/desktop/session/1/other"), QStringLiteral("vessa"));
    portal.nhan(portal.session, QStringLiteral("other"));
    portal.nhan(portal.session, QStringLiteral("vessa"));
    ASSERT_TRUE(spinUntil([&] { return lan == 1; }));
    portal.nhan(portal.session, QStringLiteral("vessa"));
    ASSERT_TRUE(spinUntil([&] { return lan == 2; }));
}

TEST(PortalGlobalHotKey, ARefusedSessionBindsNothing) {
    PortalGia portal;
    if (!QDBusConnection::sessionBus().isConnected() || !portal.batDau()) GTEST_SKIP() << "no private bus";
    portal.tra = 1;  // the user said no
    PortalGlobalHotKey phim(QDBusConnection::sessionBus(), QStringLiteral("Ask Vessa"));
    ASSERT_TRUE(phim.grab(ctrlAltR, [] {}));
    ASSERT_TRUE(spinUntil([&] { return portal.taoLan == 1; }));
    // The portal's answer has arrived once a round trip to the portal sent after it has.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalGlobalHotKey::service), "/", "org.freedesktop.DBus.Peer", "Ping"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(phim.session().isEmpty());
    EXPECT_TRUE(portal.boundIds.isEmpty());
}

TEST(PortalGlobalHotKey, NoBusTakesNothing) {
    PortalGlobalHotKey phim(QDBusConnection(QStringLiteral("quorvel-test-no-bus")), QStringLiteral("Ask Vessa"));
    EXPECT_FALSE(phim.grab(ctrlAltR, [] {}));
}

}  // namespace
