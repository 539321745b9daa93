/*
 * Binds one global shortcut through the desktop portal and runs a callback when it is pressed.
 * grab() keeps the combination and the callback, subscribes to the portal's signals and asks for a
 * session. The answer arrives in onSessionCreated(), which stores the session handle and asks for
 * the binding with the kept combination. From then on onActivated() matches presses against that
 * handle. A refused call is only logged, and the destructor closes the session if one was opened.
 */
#include "platform/linux/PortalGlobalHotKey.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusObjectPath>
#include <QRandomGenerator>

namespace {

struct Shortcut {
    QString id;
    QVariantMap properties;
};

// The order of the fields is the wire format, (sa{sv}): the id, then the property map. The reading
// operator below has to keep the same order.
QDBusArgument& operator<<(QDBusArgument& a, const Shortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Shortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

}  // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Shortcut)

namespace {

// The token becomes the last element of an object path, where D-Bus allows just ASCII letters,
// digits and underscores; a random 42 gives "quorvel42".
QString newToken() {
    return QStringLiteral("quorvel%1").arg(QRandomGenerator::global()->generate());
}

// A desktop whose portal lacks global shortcuts answers the first call with an error, and the
// hot key then works only inside the program's windows: worth a line in the log.
void logIfRefused(const QDBusPendingCall& call, const char* what, QObject* parent) {
    // `what` is held as a bare pointer until the answer comes, so callers pass string literals.
    auto* watcher = new QDBusPendingCallWatcher(call, parent);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, parent, [watcher, what] {
        if (watcher->isError())
            qCInfo(logPlatform) << "Global shortcuts portal:" << what << "failed:" << watcher->error().name()
                                << watcher->error().message();
        watcher->deleteLater();
    });
}

}  // namespace

PortalGlobalHotKey::PortalGlobalHotKey(QDBusConnection bus, QString description, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), description_(std::move(description)) {
    // QtDBus can marshal the list in BindShortcuts only once both the element and the list type
    // are registered.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

PortalGlobalHotKey::~PortalGlobalHotKey() {
    if (!session_.isEmpty() && bus_.isConnected())
        bus_.asyncCall(QDBusMessage::createMethodCall(QString::fromLatin1(service), session_,
                                                      QStringLiteral("org.freedesktop.portal.Session"),
                                                      QStringLiteral("Close")));
}

QString PortalGlobalHotKey::trigger(Combination c) {
    QStringList parts;
    if (c.modifiers & KeyModifier::Control) parts << QStringLiteral("CTRL");
    if (c.modifiers & KeyModifier::Alt) parts << QStringLiteral("ALT");
    if (c.modifiers & KeyModifier::Shift) parts << QStringLiteral("SHIFT");
    if (c.modifiers & KeyModifier::Super) parts << QStringLiteral("LOGO");
    // The keysym is taken as a character code, which holds for Latin-1 keysyms: 0x72 becomes "r".
    // A space would be invisible in the text, so it is spelt out: Super with 0x20 gives
    // "LOGO+space".
    parts << (c.keysym == 0x20 ? QStringLiteral("space") : QString(QChar(char16_t(c.keysym))));
    return parts.join(QLatin1Char('+'));
}

// The portal derives the request's path from the caller's unique bus name, without the colon and
// with dots as underscores. For ":1.42" and the token "quorvel7" the path ends in
// "/request/1_42/quorvel7".
QString PortalGlobalHotKey::requestPath(const QString& token) const {
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool PortalGlobalHotKey::grab(Combination combination, std::function<void()> pressed) {
    // pressed_ also marks that a grab was made and is not cleared afterwards, so a second call
    // returns false even if the portal refused the first.
    if (!bus_.isConnected() || pressed_) return false;
    combination_ = combination;
    pressed_ = std::move(pressed);
    const QString token = newToken();
    sessionRequest_ = requestPath(token);
    // Subscribed before asking, so an answer that comes at once is not missed.
    bus_.connect(QString::fromLatin1(service), sessionRequest_, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Response"), this, SLOT(onSessionCreated(uint, QVariantMap)));
    bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                 QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("CreateSession"));
    // handle_token must be the token sessionRequest_ was built from, or the answer would come on a
    // path nobody listens to. The session gets a token of its own.
    call << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("session_handle_token"), newToken()}};
    logIfRefused(bus_.asyncCall(call), "CreateSession", this);
    return true;
}

void PortalGlobalHotKey::onSessionCreated(uint response, const QVariantMap& results) {
    // A request object answers once, so the subscription ends whatever the answer was.
    bus_.disconnect(QString::fromLatin1(service), sessionRequest_, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(onSessionCreated(uint, QVariantMap)));
    // Zero means success; other values mean that the user cancelled or the request ended some
    // other way. session_ then stays empty and no press is accepted.
    if (response != 0) {
        qCInfo(logPlatform) << "Global shortcuts portal: no session (response" << response << ")";
        return;
    }
    // Older portals give the handle as a string, newer ones as an object path.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (session_.isEmpty()) return;

    Shortcut s;
    s.id = QString::fromLatin1(shortcutId);
    s.properties = {{QStringLiteral("description"), description_},
                    {QStringLiteral("preferred_trigger"), trigger(combination_)}};
    QDBusMessage bind = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("BindShortcuts"));
    // The argument types have to match the method's signature, so the handle goes as an object
    // path even when it came as a string.
    bind << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(QList<Shortcut>{s}) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), newToken()}};
    logIfRefused(bus_.asyncCall(bind), "BindShortcuts", this);
}

// Presses for another session or id are ignored, as are those that come before a session is known.
// The callback runs from the event loop, not inside the D-Bus delivery, and is dropped if this
// object is destroyed first.
void PortalGlobalHotKey::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                     const QVariantMap&) {
    if (session.path() != session_ || session_.isEmpty() || id != QString::fromLatin1(shortcutId)) return;
    // The desktop reports a press once, however long the key is held.
    QMetaObject::invokeMethod(
        this, [this] { pressed_(); }, Qt::QueuedConnection);
}
