#include "platform/linux/MprisPlayers.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString tienTo = QStringLiteral("org.mpris.MediaPlayer2.");
const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString duongDan = QStringLiteral("/org/mpris/MediaPlayer2");
const QString giaoDien = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A dictionary that came as a variant, demarshalled when still in wire form.
QVariantMap bang(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

QStringList danhSach(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(v.value<QDBusArgument>());
    if (v.userType() == QMetaType::QString) return {v.toString()};
    return v.toStringList();
}

}  // namespace

MprisPlayers::MprisPlayers(QString ketNoi, int thoiHanMs) : ketNoi_(std::move(ketNoi)), thoiHanMs_(thoiHanMs) {}

QDBusConnection MprisPlayers::bus() const {
    return ketNoi_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(ketNoi_);
}

QStringList MprisPlayers::tenBus(const QString& app) const {
    const QDBusConnection ketNoi = bus();
    if (!ketNoi.isConnected()) return {};
    const auto hoi = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage dap = ketNoi.call(hoi, QDBus::Block, thoiHanMs_);
    if (dap.type() != QDBusMessage::ReplyMessage || dap.arguments().isEmpty()) return {};
    QStringList ten = dap.arguments().first().toStringList();
    ten.sort();
    QStringList kq;
    for (const QString& t : ten) {
        // playerctld only mirrors whichever real player was active last.
        if (!t.startsWith(tienTo) || t.startsWith(tienTo + QLatin1String("playerctld"))) continue;
        const bool laSpotify = t == spotify || t.startsWith(spotify + QLatin1Char('.'));
        if (app == QLatin1String("Spotify") ? laSpotify : !laSpotify) kq << t;
    }
    return kq;
}

std::optional<MusicTrack> MprisPlayers::baiCua(const QString& ten) const {
    auto hoi = QDBusMessage::createMethodCall(ten, duongDan, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    hoi << giaoDien;
    const QDBusMessage dap = bus().call(hoi, QDBus::Block, thoiHanMs_);
    if (dap.type() != QDBusMessage::ReplyMessage || dap.arguments().isEmpty()) return std::nullopt;
    const QVariantMap tinh = bang(dap.arguments().first());
    const QVariantMap meta = bang(tinh.value(QStringLiteral("Metadata")));
    MusicTrack bai;
    bai.title = meta.value(QStringLiteral("xesam:title")).toString();
    // Like a player asked about its current track when it has none.
    if (bai.title.isEmpty()) return std::nullopt;
    bai.artist = danhSach(meta.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
    bai.playing = tinh.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing");
    return bai;
}

bool MprisPlayers::isRunning(const QString& app) {
    return !tenBus(app).isEmpty();
}

std::optional<MusicTrack> MprisPlayers::currentTrack(const QString& app) {
    // Several players may stand for one (a browser with nothing to play among them): the first
    // that has a track answers.
    for (const QString& ten : tenBus(app))
        if (auto bai = baiCua(ten)) return bai;
    return std::nullopt;
}

bool MprisPlayers::send(const QString& app, Command lenh) {
    // To the player whose track a poll would show, else the first.
    const QStringList ds = tenBus(app);
    if (ds.isEmpty()) return false;
    QString ten = ds.first();
    for (const QString& t : ds)
        if (baiCua(t)) {
            ten = t;
            break;
        }
    QString phuongThuc = QStringLiteral("PlayPause");
    if (lenh == Command::Next) phuongThuc = QStringLiteral("Next");
    else if (lenh == Command::Previous) phuongThuc = QStringLiteral("Previous");
    const auto hoi = QDBusMessage::createMethodCall(ten, duongDan, giaoDien, phuongThuc);
    const QDBusMessage dap = bus().call(hoi, QDBus::Block, thoiHanMs_);
    return dap.type() == QDBusMessage::ReplyMessage;
}
