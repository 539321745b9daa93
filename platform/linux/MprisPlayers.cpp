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

QString MprisPlayers::tenBus(const QString& app) const {
    const QDBusConnection bus = ketNoi_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(ketNoi_);
    if (!bus.isConnected()) return {};
    const auto hoi = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage dap = bus.call(hoi, QDBus::Block, thoiHanMs_);
    if (dap.type() != QDBusMessage::ReplyMessage || dap.arguments().isEmpty()) return {};
    QStringList ten = dap.arguments().first().toStringList();
    ten.sort();
    for (const QString& t : ten) {
        // playerctld only mirrors whichever real player was active last.
        if (!t.startsWith(tienTo) || t.startsWith(tienTo + QLatin1String("playerctld"))) continue;
        const bool laSpotify = t == spotify || t.startsWith(spotify + QLatin1Char('.'));
        if (app == QLatin1String("Spotify") ? laSpotify : !laSpotify) return t;
    }
    return {};
}

bool MprisPlayers::isRunning(const QString& app) {
    return !tenBus(app).isEmpty();
}

QString MprisPlayers::trackReply(const QString& app) {
    const QString loi = QStringLiteral("LOI");
    const QString ten = tenBus(app);
    if (ten.isEmpty()) return loi;
    const QDBusConnection bus = ketNoi_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(ketNoi_);
    auto hoi = QDBusMessage::createMethodCall(ten, duongDan, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    hoi << giaoDien;
    const QDBusMessage dap = bus.call(hoi, QDBus::Block, thoiHanMs_);
    if (dap.type() != QDBusMessage::ReplyMessage || dap.arguments().isEmpty()) return loi;
    const QVariantMap tinh = bang(dap.arguments().first());
    const QVariantMap meta = bang(tinh.value(QStringLiteral("Metadata")));
    const QString tenBai = meta.value(QStringLiteral("xesam:title")).toString();
    // Like a player asked about its current track when it has none.
    if (tenBai.isEmpty()) return loi;
    const QString caSi = danhSach(meta.value(QStringLiteral("xesam:artist"))).join(QStringLiteral(", "));
    const bool phat = tinh.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing");
    return tenBai + "|" + caSi + "|" + (phat ? "1" : "0");
}

bool MprisPlayers::send(const QString& app, Lenh lenh) {
    const QString ten = tenBus(app);
    if (ten.isEmpty()) return false;
    const QDBusConnection bus = ketNoi_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(ketNoi_);
    QString phuongThuc = QStringLiteral("PlayPause");
    if (lenh == Lenh::Next) phuongThuc = QStringLiteral("Next");
    else if (lenh == Lenh::Previous) phuongThuc = QStringLiteral("Previous");
    const auto hoi = QDBusMessage::createMethodCall(ten, duongDan, giaoDien, phuongThuc);
    const QDBusMessage dap = bus.call(hoi, QDBus::Block, thoiHanMs_);
    return dap.type() == QDBusMessage::ReplyMessage;
}
