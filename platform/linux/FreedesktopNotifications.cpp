/*
 * Shows notices through the desktop's notification service and turns a click on one back into the
 * key it was posted with. Posting first learns what the service can do, then sends the notice and
 * files its key under the id the service replies with. The service's two signals later look that
 * id up: a click emits the key, a close forgets it. The calls are coroutines, so the object may be
 * destroyed while a reply is awaited, and each checks for that before touching its members again.
 */
#include "platform/linux/FreedesktopNotifications.h"

#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QVariantMap>
#include <QCoro/QCoroDBusPendingCall>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString iface = QStringLiteral("org.freedesktop.Notifications");
// With 100 notices still tracked, one more drops the oldest, and a click on that one then does
// nothing.
constexpr qsizetype maxTracked = 100;

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : SystemNotifications(parent), bus_(std::move(bus)) {
    // Only the service's owner may report clicks.
    bus_.connect(service, path, iface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service, path, iface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<std::optional<QStringList>> FreedesktopNotifications::capabilities() {
    // A copy: the task's result is moved out of what co_return names.
    std::optional<QStringList> known = caps_;
    if (known) co_return known;
    QPointer<FreedesktopNotifications> self(this);
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("GetCapabilities"));
    QDBusPendingCall pending = bus_.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await qCoro(pending).waitForFinished();
    if (!self) co_return std::nullopt;
    // A failure leaves `caps_` empty, so the next notice asks the service again instead of
    // remembering that it was absent.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCInfo(logPlatform) << "Notifications: no notification service:" << reply.errorName() << reply.errorMessage();
        co_return std::nullopt;
    }
    caps_ = reply.arguments().constFirst().toStringList();
    std::optional<QStringList> fresh = caps_;
    co_return fresh;
}

QCoro::Task<bool> FreedesktopNotifications::available() {
    // Asked afresh: the service may have come or gone since.
    caps_.reset();
    const std::optional<QStringList> caps = co_await capabilities();
    co_return caps.has_value();
}

void FreedesktopNotifications::post(const Notice& notice) {
    send(notice);
}

// The notice is taken by value: post() returns at the first wait, when its caller's reference may
// no longer hold.
QCoro::Task<void> FreedesktopNotifications::send(Notice notice) {
    QPointer<FreedesktopNotifications> self(this);
    const std::optional<QStringList> caps = co_await capabilities();
    if (!self || !caps) co_return;
    // A service that reads markup in the body would take the text's own "<" and "&" as markup.
    QString body = notice.body;
    if (caps->contains(QStringLiteral("body-markup"))) body = body.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, QStringLiteral("Notify"));
    // In order: the application's name, 0 for a new notice rather than replacing one, no icon,
    // title, body, the actions as pairs of key and label, the hints, and -1 to leave the time on
    // screen to the service.
    call << QStringLiteral("Quorvel") << uint(0) << QString() << notice.title << body
         << QStringList{QStringLiteral("default"), notice.actionLabel} << hints << int(-1);
    QDBusPendingCall pending = bus_.asyncCall(call, callTimeoutMs);
    const QDBusMessage reply = co_await qCoro(pending).waitForFinished();
    if (!self) co_return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(logPlatform) << "Notifications: Notify failed:" << reply.errorName() << reply.errorMessage();
        co_return;
    }
    const uint id = reply.arguments().constFirst().toUInt();
    // An id the service gives again keeps its one place in `order_` and only takes the new key, so
    // both tables hold the same ids.
    if (!keys_.contains(id)) order_.append(id);
    keys_.insert(id, notice.key);
    while (order_.size() > maxTracked) keys_.remove(order_.takeFirst());
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default")) return;
    const auto it = keys_.constFind(id);
    if (it == keys_.constEnd()) return;
    // Copied out, since a slot run by the signal may change `keys_` and leave the iterator
    // invalid.
    const QString key = it.value();
    emit activated(key);
}

// An id not found here was never tracked or has already been dropped, and `order_` then needs no
// search.
void FreedesktopNotifications::onClosed(uint id, uint) {
    if (keys_.remove(id) > 0) order_.removeOne(id);
}
