#include "platform/linux/PortalColorScheme.h"

#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {

const QString tenDichVu = QStringLiteral("org.freedesktop.portal.Desktop");
const QString duong = QStringLiteral("/org/freedesktop/portal/desktop");
const QString giaoDien = QStringLiteral("org.freedesktop.portal.Settings");

// A settings portal on its own connection to the test's private bus.
class PortalGia : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint giaTri = 0;
    bool boc2Lan = true;  // "Read" wraps the value in a second variant
    bool giuTraLoi = false;
    QDBusMessage dangGiu;
    QDBusConnection bus;

    explicit PortalGia(const QString& tenNoi)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, tenNoi)) {
        bus.registerObject(duong, this, QDBusConnection::ExportAllSlots);
        bus.registerService(tenDichVu);
    }
    ~PortalGia() override {
        bus.unregisterService(tenDichVu);
        bus.unregisterObject(duong);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    QDBusVariant goi(uint v) const {
        return boc2Lan ? QDBusVariant(QVariant::fromValue(QDBusVariant(v))) : QDBusVariant(v);
    }
    void traLoiDangGiu() {
        bus.send(dangGiu.createReply(QVariant::fromValue(goi(giaTri))));
    }
    void doi(const QString& ns, const QString& key, const QVariant& v) {
        QDBusMessage tin = QDBusMessage::createSignal(duong, giaoDien, QStringLiteral("SettingChanged"));
        tin << ns << key << QVariant::fromValue(QDBusVariant(v));
        bus.send(tin);
    }

public slots:
    QDBusVariant Read(const QString& ns, const QString& key) {
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        if (giuTraLoi) {
            setDelayedReply(true);
            dangGiu = message();
            return {};
        }
        return goi(giaTri);
    }
};

using P = ColorScheme::Preference;

}  // namespace

TEST(PortalColorScheme, ReadsThePreferenceOnceWithoutBlocking) {
    const struct {
        const char* ten;
        uint giaTri;
        bool boc2Lan;
        P mongDoi;
    } bang[] = {
        {"dark", 1, true, P::Dark},
        {"light", 2, true, P::Light},
        {"dark, wrapped once", 1, false, P::Dark},
        {"no preference", 0, true, P::None},
        {"unknown value", 7, true, P::None},
    };
    for (const auto& c : bang) {
        SCOPED_TRACE(c.ten);
        PortalGia portal(QStringLiteral("portal-") + c.ten);
        portal.giaTri = c.giaTri;
        portal.boc2Lan = c.boc2Lan;
        PortalColorScheme cs;
        // The answer has not come yet: the constructor only sent the question.
        EXPECT_EQ(cs.preference(), P::None);
        if (c.mongDoi != P::None) {
            QSignalSpy doi(&cs, &ColorScheme::preferenceChanged);
            ASSERT_TRUE(testsupport::spinUntil([&] { return !doi.isEmpty(); }));
            EXPECT_EQ(doi.first().at(0).value<P>(), c.mongDoi);
        } else {
            // Nothing to wait on: a later change on the same bus arrives after the answer.
            QSignalSpy doi(&cs, &ColorScheme::preferenceChanged);
            portal.doi("org.freedesktop.appearance", "color-scheme", uint(1));
            ASSERT_TRUE(testsupport::spinUntil([&] { return !doi.isEmpty(); }));
            EXPECT_EQ(doi.size(), 1);
        }
        EXPECT_EQ(cs.preference(), c.mongDoi == P::None ? P::Dark : c.mongDoi);
    }
}

TEST(PortalColorScheme, FollowsSettingChangedForItsKeyOnly) {
    PortalGia portal(QStringLiteral("portal-doi"));
    portal.giaTri = 2;
    PortalColorScheme cs;
    QSignalSpy doi(&cs, &ColorScheme::preferenceChanged);
    ASSERT_TRUE(testsupport::spinUntil([&] { return doi.size() == 1; }));
    EXPECT_EQ(cs.preference(), P::Light);

    portal.doi("org.freedesktop.appearance", "accent-color", uint(1));
    portal.doi("org.gnome.desktop.interface", "color-scheme", uint(1));
    portal.doi("org.freedesktop.appearance", "color-scheme", uint(1));
    ASSERT_TRUE(testsupport::spinUntil([&] { return doi.size() == 2; }));
    EXPECT_EQ(cs.preference(), P::Dark);
    portal.doi("org.freedesktop.appearance", "color-scheme", uint(1));  // no change, no signal
    portal.doi("org.freedesktop.appearance", "color-scheme", uint(0));
    ASSERT_TRUE(testsupport::spinUntil([&] { return doi.size() == 3; }));
    EXPECT_EQ(cs.preference(), P::None);
    EXPECT_EQ(doi.size(), 3);
}

TEST(PortalColorScheme, AChangeBeforeTheFirstAnswerIsKept) {
    PortalGia portal(QStringLiteral("portal-cham"));
    portal.giaTri = 2;
    portal.giuTraLoi = true;
    PortalColorScheme cs;
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.dangGiu.type() == QDBusMessage::MethodCallMessage; }));
    QSignalSpy doi(&cs, &ColorScheme::preferenceChanged);
    portal.doi("org.freedesktop.appearance", "color-scheme", uint(1));
    ASSERT_TRUE(testsupport::spinUntil([&] { return doi.size() == 1; }));
    // The older answer arrives last and must not undo the change. A second reader's answer,
    // sent after it on the same connection, shows when it has been handled.
    portal.traLoiDangGiu();
    portal.giuTraLoi = false;
    PortalColorScheme sau;
    QSignalSpy sauDoi(&sau, &ColorScheme::preferenceChanged);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !sauDoi.isEmpty(); }));
    EXPECT_EQ(sau.preference(), P::Light);
    EXPECT_EQ(cs.preference(), P::Dark);
    EXPECT_EQ(doi.size(), 1);
}

TEST(PortalColorScheme, NoPortalMeansNoPreference) {
    PortalColorScheme cs;
    QSignalSpy doi(&cs, &ColorScheme::preferenceChanged);
    EXPECT_EQ(cs.preference(), P::None);
    EXPECT_TRUE(doi.isEmpty());
}

#include "PortalColorSchemeTest.moc"
