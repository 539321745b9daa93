/*
 * Checks the reader of the desktop's colour preference against a settings portal that lives in the
 * same process but speaks over its own bus connection. A test sets up the portal first, then
 * creates the reader, whose constructor sends one question. The answer and later change signals
 * arrive while spinUntil waits, and a signal spy counts what the reader announces. The portal can
 * also hold its answer back, to bring a change in ahead of it.
 */
#include "platform/linux/PortalColorScheme.h"

#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");

// A settings portal on its own connection to the test's private bus.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The number the portal answers with: 1 is expected to read as dark and 2 as light, while 0
    // and an unknown 7 give no preference.
    uint value = 0;
    bool wrapTwice = true;  // "Read" wraps the value in a second variant
    bool holdReply = false;
    // The question kept while holdReply is set; answerHeld() builds its reply from it. Until a
    // question comes in, its type is not MethodCallMessage, which is what the test waits on.
    QDBusMessage held;
    QDBusConnection bus;

    // The name must differ from those of other open connections, since connectToBus() hands back
    // the existing connection for a name already in use.
    explicit FakePortal(const QString& connectionName)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        // The object goes up before the service name is claimed, so whoever sees the name finds
        // the object. ExportAllSlots offers just the slots, which is why Read has to be one.
        bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots);
        bus.registerService(serviceName);
    }
    // Gives up the name so that the next portal, or a test that wants none, starts with a free
    // bus. The connection is closed by name because Qt keeps it open under that name.
    ~FakePortal() override {
        bus.unregisterService(serviceName);
        bus.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    // With value 1 the reply holds either a variant in a variant in which the 1 lies, or a single
    // variant around the 1. The reader has to unwrap both.
    QDBusVariant wrap(uint v) const {
        return wrapTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(v))) : QDBusVariant(v);
    }
    // Uses value as it is at this moment, not as it was when the question came.
    void answerHeld() { bus.send(held.createReply(QVariant::fromValue(wrap(value)))); }
    // Broadcasts the change without touching value, so a later Read still answers the old number.
    // The new value is wrapped once here, whatever wrapTwice says.
    void sendChange(const QString& ns, const QString& key, const QVariant& v) {
        QDBusMessage message = QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("SettingChanged"));
        message << ns << key << QVariant::fromValue(QDBusVariant(v));
        bus.send(message);
    }

public slots:
    QDBusVariant Read(const QString& ns, const QString& key) {
        // After an error reply the returned value is not sent, so the empty variant is a mere
        // formality.
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such key"));
            return {};
        }
        if (holdReply) {
            // Stops Qt from replying with the return value, which leaves the caller waiting until
            // answerHeld() is called.
            setDelayedReply(true);
            held = message();
            return {};
        }
        return wrap(value);
    }
};

using P = ColorScheme::Preference;

}  // namespace

TEST(PortalColorScheme, ReadsThePreferenceOnceWithoutBlocking) {
    const struct {
        const char* name;
        uint value;
        bool wrapTwice;
        P expected;
    } cases[] = {
        {"dark", 1, true, P::Dark},
        {"light", 2, true, P::Light},
        {"dark, wrapped once", 1, false, P::Dark},
        {"no preference", 0, true, P::None},
        {"unknown value", 7, true, P::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own connection name and portal; the portal goes out of scope at the
        // end of the round and frees the service name for the next.
        FakePortal portal(QStringLiteral("portal-") + c.name);
        portal.value = c.value;
        portal.wrapTwice = c.wrapTwice;
        PortalColorScheme cs;
        // The answer has not come yet: the constructor only sent the question.
        EXPECT_EQ(cs.preference(), P::None);
        if (c.expected != P::None) {
            QSignalSpy changed(&cs, &ColorScheme::preferenceChanged);
            ASSERT_TRUE(testsupport::spinUntil([&] { return !changed.isEmpty(); }));
            EXPECT_EQ(changed.first().at(0).value<P>(), c.expected);
        } else {
            // Nothing to wait on: a later change on the same bus arrives after the answer.
            QSignalSpy changed(&cs, &ColorScheme::preferenceChanged);
            portal.sendChange("org.freedesktop.appearance", "color-scheme", uint(1));
            ASSERT_TRUE(testsupport::spinUntil([&] { return !changed.isEmpty(); }));
            EXPECT_EQ(changed.size(), 1);
        }
        // Where no preference was expected, the change sent above has made it dark by now. The
        // other cases still hold the first answer.
        EXPECT_EQ(cs.preference(), c.expected == P::None ? P::Dark : c.expected);
    }
}

TEST(PortalColorScheme, FollowsSettingChangedForItsKeyOnly) {
    FakePortal portal(QStringLiteral("portal-doi"));
    portal.value = 2;
    PortalColorScheme cs;
    QSignalSpy changed(&cs, &ColorScheme::preferenceChanged);
    ASSERT_TRUE(testsupport::spinUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(cs.preference(), P::Light);

    // The first signal has the wrong key and the second the wrong namespace; the third has both
    // right.
    portal.sendChange("org.freedesktop.appearance", "accent-color", uint(1));
    portal.sendChange("org.gnome.desktop.interface", "color-scheme", uint(1));
    portal.sendChange("org.freedesktop.appearance", "color-scheme", uint(1));
    ASSERT_TRUE(testsupport::spinUntil([&] { return changed.size() == 2; }));
    EXPECT_EQ(cs.preference(), P::Dark);
    portal.sendChange("org.freedesktop.appearance", "color-scheme", uint(1));  // no change, no signal
    portal.sendChange("org.freedesktop.appearance", "color-scheme", uint(0));
    // Signals from one connection arrive in order, so once None is seen the repeated 1 has been
    // handled. Had it been announced too, the count would be past 3.
    ASSERT_TRUE(testsupport::spinUntil([&] { return changed.size() == 3; }));
    EXPECT_EQ(cs.preference(), P::None);
    EXPECT_EQ(changed.size(), 3);
}

TEST(PortalColorScheme, AChangeBeforeTheFirstAnswerIsKept) {
    FakePortal portal(QStringLiteral("portal-cham"));
    portal.value = 2;
    portal.holdReply = true;
    PortalColorScheme cs;
    // Makes sure the question has reached the portal before the change goes out, so the answer
    // still owed is the older of the two.
    ASSERT_TRUE(testsupport::spinUntil([&] { return portal.held.type() == QDBusMessage::MethodCallMessage; }));
    QSignalSpy changed(&cs, &ColorScheme::preferenceChanged);
    portal.sendChange("org.freedesktop.appearance", "color-scheme", uint(1));
    ASSERT_TRUE(testsupport::spinUntil([&] { return changed.size() == 1; }));
    // The older answer arrives last and must not undo the change. A second reader's answer,
    // sent after it on the same connection, shows when it has been handled.
    portal.answerHeld();
    // Has to be reset before the second reader asks, or its question would be held as well and the
    // wait below would run out.
    portal.holdReply = false;
    PortalColorScheme later;
    QSignalSpy changedLater(&later, &ColorScheme::preferenceChanged);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !changedLater.isEmpty(); }));
    // The portal still answers 2, so the new reader sees light, while the first stays on dark with
    // one announcement in all.
    EXPECT_EQ(later.preference(), P::Light);
    EXPECT_EQ(cs.preference(), P::Dark);
    EXPECT_EQ(changed.size(), 1);
}

// No portal is created here, so nobody owns the service name; the reader can still be built and
// starts without a preference.
TEST(PortalColorScheme, NoPortalMeansNoPreference) {
    PortalColorScheme cs;
    QSignalSpy changed(&cs, &ColorScheme::preferenceChanged);
    EXPECT_EQ(cs.preference(), P::None);
    EXPECT_TRUE(changed.isEmpty());
}

#include "PortalColorSchemeTest.moc"
