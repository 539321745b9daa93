#include "platform/linux/MprisPlayers.h"

#include "platform/Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QThread>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A dictionary that came as a variant, demarshalled when still in wire form.
QVariantMap toMap(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

QStringList toList(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(v.value<QDBusArgument>());
    if (v.userType() == QMetaType::QString) return {v.toString()};
    return v.toStringList();
}

}  // namespace

MprisPlayers::MprisPlayers(QString connectionName, int timeoutMs)
    : connectionName_(std::move(connectionName)), timeoutMs_(timeoutMs) {
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) return;
    watcher_ = std::make_unique<QDBusServiceWatcher>(QStringLiteral("org.mpris.MediaPlayer2*"), connection,
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                     [names = names_](const QString& name, const QString&, const QString& newOwner) {
                         const std::lock_guard lock(names->lock);
                         if (newOwner.isEmpty())
                             names->set.remove(name);
                         else
                             names->set.insert(name);
                     });
}

MprisPlayers::~MprisPlayers() {
    // The poll that held the last reference may end on a worker: the watch goes on its own thread.
    if (watcher_ && watcher_->thread() != QThread::currentThread()) watcher_.release()->deleteLater();
}

QDBusConnection MprisPlayers::bus() const {
    return connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
}

QStringList MprisPlayers::allNames() const {
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(names_->lock);
        if (names_->at && now - *names_->at < std::chrono::minutes(1)) {
            QStringList names(names_->set.cbegin(), names_->set.cend());
            names.sort();
            return names;
        }
    }
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        qCDebug(logPlatform) << "MPRIS: no session bus";
        return {};
    }
    const auto request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = connection.call(request, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(logPlatform) << "MPRIS: listing the bus names failed:" << reply.errorName() << reply.errorMessage();
        return {};
    }
    QStringList names;
    for (const QString& name : reply.arguments().first().toStringList())
        if (name.startsWith(prefix)) names << name;
    names.sort();
    const std::lock_guard lock(names_->lock);
    // Without a watch the list is asked for at every poll.
    if (watcher_) names_->at = now;
    names_->set = QSet<QString>(names.cbegin(), names.cend());
    return names;
}

QStringList MprisPlayers::busNames(const QString& app) const {
    const QStringList names = allNames();
    QStringList result;
    for (const QString& t : names) {
        // playerctld only mirrors whichever real player was active last.
        if (!t.startsWith(prefix) || t.startsWith(prefix + QLatin1String("playerctld"))) continue;
        const bool isSpotify = t == spotify || t.startsWith(spotify + QLatin1Char('.'));
        if (app == QLatin1String("Spotify") ? isSpotify : !isSpotify) result << t;
    }
    return result;
}

std::optional<MusicTrack> MprisPlayers::trackOf(const QString& service) const {
    auto request = QDBusMessage::createMethodCall(
        service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    request << playerInterface;
    const QDBusMessage reply = bus().call(request, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(logPlatform) << "MPRIS:" << service << "did not give its state:" << reply.errorName()
                             << reply.errorMessage();
        return std::nullopt;
    }
    const QVariantMap properties = toMap(reply.arguments().first());
    const QVariantMap meta = toMap(properties.value(QStringLiteral("Metadata")));
    MusicTrack track;
    track.title = meta.value(QStringLiteral("xesam:title")).toString();
    // Like a player asked about its current track when it has none.
    if (track.title.isEmpty()) return std::nullopt;
    track.artist = toList(meta.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
    track.playing = properties.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing");
    return track;
}

bool MprisPlayers::isRunning(const QString& app) {
    return !busNames(app).isEmpty();
}

std::optional<MusicTrack> MprisPlayers::currentTrack(const QString& app) {
    // Several players may stand for one (a browser with nothing to play among them): the first
    // that has a track answers.
    for (const QString& service : busNames(app))
        if (auto track = trackOf(service)) return track;
    return std::nullopt;
}

bool MprisPlayers::send(const QString& app, Command command) {
    // To the player whose track a poll would show, else the first.
    const QStringList names = busNames(app);
    if (names.isEmpty()) return false;
    QString service = names.first();
    for (const QString& t : names)
        if (trackOf(t)) {
            service = t;
            break;
        }
    QString method = QStringLiteral("PlayPause");
    if (command == Command::Next)
        method = QStringLiteral("Next");
    else if (command == Command::Previous)
        method = QStringLiteral("Previous");
    const auto request = QDBusMessage::createMethodCall(service, objectPath, playerInterface, method);
    const QDBusMessage reply = bus().call(request, QDBus::Block, timeoutMs_);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    qCWarning(logPlatform) << "MPRIS:" << service << "refused" << method << reply.errorName() << reply.errorMessage();
    return false;
}
