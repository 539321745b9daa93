#pragma once
// Music players over MPRIS on the session bus: "Spotify" is org.mpris.MediaPlayer2.spotify,
// "Music" is any other MPRIS player (by bus name, the first that has a current track; the
// playerctld proxy is not a player). Every call has a short time-out,
// and blocking calls never run an event loop, so it may be called from any thread.
#include "platform/MusicPlayers.h"

#include <QDBusConnection>
#include <QStringList>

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
    // The bus names of the players standing for `app`, in order.
    QStringList busNames(const QString& app) const;
    // The current track of the player at `service`; nothing when it has none or does not answer.
    std::optional<MusicTrack> trackOf(const QString& service) const;

    QString connectionName_;
    int timeoutMs_;
};
