#pragma once
// The music players, addressed by the player's application name ("Music" or "Spotify").
//
// Every call may block for a short, bounded time while the player answers. Implementations
// must be safe to call from any thread (the local server sends commands from its own).
#include <QString>

class MusicPlayers {
public:
    enum class Lenh { Next, Previous, PlayPause };

    virtual ~MusicPlayers() = default;
    // True while the player is running; a player is never launched by asking.
    virtual bool isRunning(const QString& app) = 0;
    // The current track as one line: name "|" artist "|" then "1" when playing, "0" otherwise;
    // "LOI" when the player cannot answer.
    virtual QString trackReply(const QString& app) = 0;
    // Sends a transport command; true when the player carried it out.
    virtual bool send(const QString& app, Lenh lenh) = 0;
};
