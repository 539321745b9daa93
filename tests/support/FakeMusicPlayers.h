#pragma once
// Music players answering from a table: a listed player is running, and answers with its track
// (none: it cannot answer); an absent one is not running. While `gate` is shut the players answer
// nothing: every call waits there, as with a hung player.
#include "platform/MusicPlayers.h"
#include "support/CongCho.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <atomic>
#include <mutex>

class FakeMusicPlayers : public MusicPlayers {
public:
    QHash<QString, std::optional<MusicTrack>> tracks;  // app -> its current track
    QHash<QString, bool> commandsWork;                 // app -> whether commands succeed (default true)
    QList<QPair<QString, Command>> sent;               // commands sent
    std::atomic<int> trackQuestions = 0;               // track questions answered
    CongCho gate;

    bool isRunning(const QString& app) override {
        gate.qua();
        const std::lock_guard k(mutex);
        return tracks.contains(app);
    }
    std::optional<MusicTrack> currentTrack(const QString& app) override {
        gate.qua();
        ++trackQuestions;
        const std::lock_guard k(mutex);
        return tracks.value(app);
    }
    bool send(const QString& app, Command command) override {
        gate.qua();
        const std::lock_guard k(mutex);
        sent.append({app, command});
        return tracks.contains(app) && commandsWork.value(app, true);
    }

    std::mutex mutex;
};
