#include "platform/linux/FreedesktopNotifications.h"

#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QVariantMap>

namespace {

const QString tenDichVu = QStringLiteral("org.freedesktop.Notifications");
const QString duong = QStringLiteral("/org/freedesktop/Notifications");

// A notification server on its own connection to the test's private bus.
class MayChuThongBao : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Goi {
        QString app, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QStringList caps;
    QList<Goi> goi;
    QDBusConnection bus;

    MayChuThongBao(const QString& tenNoi, QStringList c)
        : caps(std::move(c)), bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, tenNoi)) {
        bus.registerObject(duong, this, QDBusConnection::ExportAllSlots);
        bus.registerService(tenDichVu);
    }
    ~MayChuThongBao() override {
        bus.unregisterService(tenDichVu);
        bus.unregisterObject(duong);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    void phat(QDBusConnection& qua, uint id, const QString& action) {
        QDBusMessage tin = QDBusMessage::createSignal(duong, tenDichVu, QStringLiteral("ActionInvoked"));
        tin << id << action;
        qua.send(tin);
    }
    // Returns once the client (on the session connection) has handled everything sent to it on
    // `qua` before: the bus keeps each connection's order and every connection answers Ping as
    // it reads, so what came earlier is already waiting in the event queue, which is then run.
    static void quaKhach(QDBusConnection& qua) {
        qua.call(QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), QStringLiteral("/"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        QCoreApplication::processEvents();
    }

public slots:
    QStringList GetCapabilities() { return caps; }
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        goi.append({app, summary, body, actions, hints});
        return uint(40 + goi.size());
    }
};

}  // namespace

TEST(FreedesktopNotifications, AvailableWhileAServiceIsThere) {
    FreedesktopNotifications n;
    EXPECT_FALSE(testsupport::syncWait(n.available()));
    {
        MayChuThongBao may(QStringLiteral("may-co"), {"body"});
        EXPECT_TRUE(testsupport::syncWait(n.available()));
    }
    EXPECT_FALSE(testsupport::syncWait(n.available()));
}

TEST(FreedesktopNotifications, PostsWithDefaultActionAndReportsTheClick) {
    const struct {
        const char* ten;
        QStringList caps;
        QString body;
    } ca[] = {
        {"markup", {"body", "body-markup", "actions"}, "a &lt; b &amp; &lt;i&gt;c&lt;/i&gt;"},
        {"plain", {"body", "actions"}, "a < b & <i>c</i>"},
    };
    for (const auto& c : ca) {
        SCOPED_TRACE(c.ten);
        MayChuThongBao may(QStringLiteral("may-") + c.ten, c.caps);
        FreedesktopNotifications n;
        EXPECT_TRUE(testsupport::syncWait(n.available()));
        QSignalSpy bam(&n, &SystemNotifications::activated);

        n.post({"khoa-1", "Velmora", "a < b & <i>c</i>", "Mở"});
        ASSERT_TRUE(testsupport::spinUntil([&] { return may.goi.size() == 1; }));
        const auto& g = may.goi.first();
        EXPECT_EQ(g.app, "Quorvel");
        EXPECT_EQ(g.summary, "Velmora");
        EXPECT_EQ(g.body, c.body);
        EXPECT_EQ(g.actions, QStringList({"default", "Mở"}));
        EXPECT_TRUE(g.hints.contains("sound-name"));

        // Clicked until the client knows the notice's id and follows the new service; then every
        // click still on its way is let through before counting starts.
        ASSERT_TRUE(testsupport::spinUntil([&] {
            may.phat(may.bus, 41, "default");
            return testsupport::spinUntil([&] { return !bam.isEmpty(); }, 100);
        }));
        MayChuThongBao::quaKhach(may.bus);
        EXPECT_EQ(bam.first().first().toString(), "khoa-1");
        bam.clear();

        // Another action, an unknown notice, and a click sent by someone else do nothing.
        may.phat(may.bus, 41, "khac");
        may.phat(may.bus, 99, "default");
        QDBusConnection la = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("la-") + c.ten);
        may.phat(la, 41, "default");
        MayChuThongBao::quaKhach(la);
        MayChuThongBao::quaKhach(may.bus);
        EXPECT_TRUE(bam.isEmpty());
        may.phat(may.bus, 41, "default");
        ASSERT_TRUE(testsupport::spinUntil([&] { return !bam.isEmpty(); }));
        MayChuThongBao::quaKhach(may.bus);
        ASSERT_EQ(bam.size(), 1);
        EXPECT_EQ(bam.first().first().toString(), "khoa-1");
        QDBusConnection::disconnectFromBus(la.name());
    }
}

#include "FreedesktopNotificationsTest.moc"
