/*
 * Keeps the desktop's colour preference current over D-Bus and tells listeners when it changes.
 * The constructor subscribes to the change signal before it sends its one read request, so a
 * change in between is not lost. The reply and the signals both pass through fromPortal() into
 * set(). Until one of them brings a value, the preference stays None.
 */
#include "platform/linux/PortalColorScheme.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusPendingCallWatcher>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString iface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

}  // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent) : ColorScheme(parent), bus_(std::move(bus)) {
    // The whole message, not typed arguments: a typed slot is matched only once QtDBus has
    // registered its types, which may not have happened yet in a fresh process.
    bus_.connect(service, path, iface, QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    // "Read" answers on every portal version (newer ones also offer "ReadOne", which
    // wraps the value once less; `fromPortal` unwraps either).
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("Read"));
    call << appearance << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage)
            qCDebug(logPlatform) << "Settings portal: no colour scheme:" << reply.errorName() << reply.errorMessage();
        // A reply that comes after a signal is dropped: had the signal just said dark, an older
        // answer of light would undo it. A failed read leaves the preference as it is.
        if (heardSignal_ || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        set(fromPortal(reply.arguments().constFirst()));
    });
}

ColorScheme::Preference PortalColorScheme::fromPortal(const QVariant& value) {
    QVariant v = value;
    // The value arrives as a variant, inside another variant from "Read".
    for (int depth = 0; depth < 4; ++depth) {
        // Each pass peels one wrapper: a 1 inside two variants takes two passes, and the third
        // finds a plain number and leaves. A value still wrapped after four passes ends as None
        // below.
        if (v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
        } else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument arg = v.value<QDBusArgument>();
            // Reading a variant out of a structure or array would fail, so such a value stays
            // wrapped and ends as None.
            if (arg.currentType() != QDBusArgument::VariantType) break;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
        } else {
            break;
        }
    }
    // The type is checked first because toLongLong() would also convert a string "1" or a boolean.
    switch (v.userType()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: break;
    default: return Preference::None;
    }
    const qlonglong n = v.toLongLong();
    if (n == 1) return Preference::Dark;
    if (n == 2) return Preference::Light;
    return Preference::None;
}

void PortalColorScheme::onSettingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 3 || args.at(0).toString() != appearance || args.at(1).toString() != colorSchemeKey) return;
    // Noted even when the value equals the present one, since a read still under way is older all
    // the same.
    heardSignal_ = true;
    set(fromPortal(args.at(2)));
}

void PortalColorScheme::set(Preference p) {
    if (p == preference_) return;
    // Stored before the signal goes out, so a slot that calls preference() gets the new value.
    preference_ = p;
    emit preferenceChanged(p);
}
