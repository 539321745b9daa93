/*
 * Answers MPRIS calls on the session bus from a worker thread. The constructor opens a connection
 * of its own, registers the object on it and claims the player's name; calls then reach
 * handleMessage on the worker, while the test sets the track and reads the recorded calls from its
 * own thread. The object's mutex guards what both sides touch, except the atomic delay.
 */
#include "support/FakeMprisPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace {

class PlayerObject : public QDBusVirtualObject {
public:
    std::mutex mutex;
    QString title, status = QStringLiteral("Stopped");
    QStringList artists, calls;
    std::atomic<int> hangMs = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        // Sleeps before taking the mutex, so that setTrack and calls do not block for as long as
        // the player hangs.
        if (const int ms = hangMs) QThread::msleep(static_cast<unsigned long>(ms));
        const std::lock_guard k(mutex);
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            m.member() == QLatin1String("GetAll")) {
            QVariantMap meta;
            if (!title.isEmpty()) meta["xesam:title"] = title;
            if (!artists.isEmpty()) meta["xesam:artist"] = artists;
            QVariantMap properties{{"PlaybackStatus", status}, {"Metadata", meta}};
            return c.send(m.createReply(QVariant::fromValue(properties)));
        }
        if (m.interface() == QLatin1String("org.mpris.MediaPlayer2.Player")) {
            // Recorded before the reply goes out, so a caller that has its answer already finds
            // the method in calls().
            calls << m.member();
            return c.send(m.createReply());
        }
        return false;
    }
};

}  // namespace

struct FakeMprisPlayer::Private {
    QThread thread;
    QString connectionName;
    PlayerObject* object = nullptr;
    bool ok = false;
};

FakeMprisPlayer::FakeMprisPlayer(const QString& name) : d_(std::make_unique<Private>()) {
    static std::atomic<int> counter = 0;
    // connectToBus hands back the existing connection when a name is reused, so each player needs
    // a different one.
    d_->connectionName = QStringLiteral("fake-mpris-%1").arg(++counter);
    d_->thread.start();
    d_->object = new PlayerObject;
    // Moved before it is registered, so that even the first message is handled on the worker.
    d_->object->moveToThread(&d_->thread);
    QDBusConnection c = QDBusConnection::connectToBus(QDBusConnection::SessionBus, d_->connectionName);
    // The service name is claimed last: whoever sees it on the bus finds the object already there.
    d_->ok = c.isConnected() && c.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), d_->object) &&
             c.registerService("org.mpris.MediaPlayer2." + name);
}

FakeMprisPlayer::~FakeMprisPlayer() {
    QDBusConnection(d_->connectionName).unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(d_->connectionName);
    // Takes effect once a running handler returns, its sleep included. The object is deleted only
    // after wait, when nothing on the worker can still use it.
    d_->thread.quit();
    d_->thread.wait();
    delete d_->object;
}

bool FakeMprisPlayer::ok() const {
    return d_->ok;
}

void FakeMprisPlayer::setTrack(const QString& title, const QStringList& artists, const QString& status) {
    const std::lock_guard k(d_->object->mutex);
    d_->object->title = title;
    d_->object->artists = artists;
    d_->object->status = status;
}

void FakeMprisPlayer::hang(int ms) {
    d_->object->hangMs = ms;
}

QStringList FakeMprisPlayer::calls() const {
    const std::lock_guard k(d_->object->mutex);
    return d_->object->calls;
}
