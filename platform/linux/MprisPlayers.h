#pragma once
// Music players over MPRIS on the session bus: "Spotify" is org.mpris.MediaPlayer2.spotify,
// "Music" is any other MPRIS player (the first by bus name; the playerctld proxy
// is not a player). Every call has a short time-out,
// and blocking calls never run an event loop, so it may be called from any thread.
#include "platform/MusicPlayers.h"

class MprisPlayers : public MusicPlayers {
public:
    // `ketNoi` names a QDBusConnection; empty means the session bus.
    explicit MprisPlayers(QString ketNoi = {}, int thoiHanMs = 300);

    bool isRunning(const QString& app) override;
    QString trackReply(const QString& app) override;
    bool send(const QString& app, Lenh lenh) override;

private:
    QString tenBus(const QString& app) const;

    QString ketNoi_;
    int thoiHanMs_;
};
