#include "support/FakeMprisPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace {

class DoiTuong : public QDBusVirtualObject {
public:
    std::mutex khoa;
    QString tenBai, trangThai = QStringLiteral("Stopped");
    QStringList caSi, goi;
    std::atomic<int> treoMs = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (const int ms = treoMs) QThread::msleep(static_cast<unsigned long>(ms));
        const std::lock_guard k(khoa);
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && m.member() == QLatin1String("GetAll")) {
            QVariantMap meta;
            if (!tenBai.isEmpty()) meta["xesam:title"] = tenBai;
            if (!caSi.isEmpty()) meta["xesam:artist"] = caSi;
            QVariantMap tinh{{"PlaybackStatus", trangThai}, {"Metadata", meta}};
            return c.send(m.createReply(QVariant::fromValue(tinh)));
        }
        if (m.interface() == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            goi << m.member();
            return c.send(m.createReply());
        }
        return false;
    }
};

}  // namespace

struct FakeMprisPlayer::Trong {
    QThread luong;
    QString ketNoi;
    DoiTuong* dt = nullptr;
    bool ok = false;
};

FakeMprisPlayer::FakeMprisPlayer(const QString& ten) : d(std::make_unique<Trong>()) {
    static std::atomic<int> dem = 0;
    d->ketNoi = QStringLiteral("fake-mpris-%1").arg(++dem);
    d->luong.start();
    d->dt = new DoiTuong;
    d->dt->moveToThread(&d->luong);
    QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus, d->ketNoi);
    d->ok = c.isConnected() && c.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), d->dt)
            && c.registerService("org.mpris.MediaPlayer2." + ten);
}

FakeMprisPlayer::~FakeMprisPlayer() {
    QDBusConnection(d->ketNoi).unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(d->ketNoi);
    d->luong.quit();
    d->luong.wait();
    delete d->dt;
}

bool FakeMprisPlayer::ok() const { return d->ok; }

void FakeMprisPlayer::datBai(const QString& tenBai, const QStringList& caSi, const QString& trangThai) {
    const std::lock_guard k(d->dt->khoa);
    d->dt->tenBai = tenBai;
    d->dt->caSi = caSi;
    d->dt->trangThai = trangThai;
}

void FakeMprisPlayer::treo(int ms) { d->dt->treoMs = ms; }

QStringList FakeMprisPlayer::goi() const {
    const std::lock_guard k(d->dt->khoa);
    return d->dt->goi;
}
