#pragma once
// The music players, addressed by the player's application name ("Music" or "Spotify").
//
// Every call may block for a short, bounded time while the player answers, so callers make them
// off the main thread. Implementations must be safe to call from any thread.
#include <QString>
#include <QStringList>

#include <optional>

struct MusicTrack {
    QString title;   // never empty
    QString artist;  // may be empty
    bool playing = false;
    bool operator==(const MusicTrack&) const = default;

    // A player driven by a script answers in one line: title "|" artist "|" then "1" when
    // playing, "0" otherwise. Any other shape (more or fewer pieces, an empty title, a failure)
    // is no track, so a title or artist holding "|" cannot be told apart and is not taken.
    static std::optional<MusicTrack> fromScriptReply(const QString& reply) {
        const QStringList pieces = reply.split(QLatin1Char('|'));
        if (pieces.size() != 3 || pieces[0].isEmpty()) return std::nullopt;
        return MusicTrack{pieces[0], pieces[1], pieces[2] == QLatin1String("1")};
    }
};

class MusicPlayers {
public:
    enum class Command { Next, Previous, PlayPause };

    virtual ~MusicPlayers() = default;
    // True while the player is running; a player is never launched by asking.
    virtual bool isRunning(const QString& app) = 0;
    // The current track; nothing when the player has none or cannot answer.
    virtual std::optional<MusicTrack> currentTrack(const QString& app) = 0;
    // Sends a transport command; true when the player carried it out.
    virtual bool send(const QString& app, Command command) = 0;
};
