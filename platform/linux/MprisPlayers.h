#pragma once
// Music players over MPRIS on the session bus: "Spotify" is org.mpris.MediaPlayer2.spotify,
// "Music" is any other MPRIS player (by bus name, the first that has a current track; the
// playerctld proxy is not a player). Every call has a short time-out,
// and blocking calls never run an event loop, so it may be called from any thread.
//
// Which players are on the bus is watched (the bus says when a player's name comes or goes) rather
// than asked at every poll: an idle poll with no player asks the bus nothing. The list is asked
// for once at first and again once a minute, in case a change was missed.
#include "platform/MusicPlayers.h"

#include <QDBusConnection>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QDBusServiceWatcher;

class MprisPlayers : public MusicPlayers {
public:
    // `connectionName` names a QDBusConnection; empty means the session bus.
    explicit MprisPlayers(QString connectionName = {}, int timeoutMs = 300);
    ~MprisPlayers() override;
    MprisPlayers(const MprisPlayers&) = delete;
    MprisPlayers& operator=(const MprisPlayers&) = delete;

    bool isRunning(const QString& app) override;
    std::optional<MusicTrack> currentTrack(const QString& app) override;
    bool send(const QString& app, Command command) override;

private:
    QDBusConnection bus() const;
    // The players' names on the bus, sorted.
    QStringList allNames() const;
    // The bus names of the players standing for `app`, in order.
    QStringList busNames(const QString& app) const;
    // The current track of the player at `service`; nothing when it has none or does not answer.
    std::optional<MusicTrack> trackOf(const QString& service) const;

    QString connectionName_;
    int timeoutMs_;
    // The players on the bus as last known; shared with the watch, which may outlive this object
    // for a moment when the last owner lets go of it on another thread.
    struct Names {
        std::mutex lock;
        // When the whole list was last asked for; none until then.
        std::optional<std::chrono::steady_clock::time_point> at;
        QSet<QString> set;
    };
    std::shared_ptr<Names> names_ = std::make_shared<Names>();
    // Lives on the constructing thread, whose event loop gets the bus's news of players.
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};
