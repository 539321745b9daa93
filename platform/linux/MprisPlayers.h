#pragma once
// Music players over MPRIS on the session bus: "Spotify" is org.mpris.MediaPlayer2.spotify,
// "Music" is any other MPRIS player (by bus name, the first that has a current track; the
// playerctld proxy is not a player). Every call has a short time-out,
// and blocking calls never run an event loop, so it may be called from any thread.
#include "platform/MusicPlayers.h"

#include <QDBusConnection>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

class MprisPlayers : public MusicPlayers {
public:
    // `connectionName` names a QDBusConnection; empty means the session bus.
    explicit MprisPlayers(QString connectionName = {}, int timeoutMs = 300);

    bool isRunning(const QString& app) override;
    std::optional<MusicTrack> currentTrack(const QString& app) override;
    bool send(const QString& app, Command command) override;

private:
    QDBusConnection bus() const;
    // Every name on the bus, sorted. One poll asks about both players and then one of them, all
    // within a moment: the bus is asked once a second at most, so an idle poll is one round trip.
    QStringList allNames() const;
    // The bus names of the players standing for `app`, in order.
    QStringList busNames(const QString& app) const;
    // The current track of the player at `service`; nothing when it has none or does not answer.
    std::optional<MusicTrack> trackOf(const QString& service) const;

    QString connectionName_;
    int timeoutMs_;
    mutable std::mutex namesLock_;
    mutable std::optional<std::chrono::steady_clock::time_point> namesAt_;
    mutable QStringList names_;
};
