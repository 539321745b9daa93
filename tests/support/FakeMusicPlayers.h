#pragma once
// Music players answering from a table: a listed player is running, and answers with its track
// (none: it cannot answer); an absent one is not running. While `cong` is shut the players answer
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
    QHash<QString, std::optional<MusicTrack>> tra;  // app -> its current track
    QHash<QString, bool> lenhDuoc;                  // app -> whether commands succeed (default true)
    QList<QPair<QString, Command>> daGui;           // commands sent
    std::atomic<int> soLanHoi = 0;                  // track questions answered
    CongCho cong;

    bool isRunning(const QString& app) override {
        cong.qua();
        const std::lock_guard k(khoa);
        return tra.contains(app);
    }
    std::optional<MusicTrack> currentTrack(const QString& app) override {
        cong.qua();
        ++soLanHoi;
        const std::lock_guard k(khoa);
        return tra.value(app);
    }
    bool send(const QString& app, Command lenh) override {
        cong.qua();
        const std::lock_guard k(khoa);
        daGui.append({app, lenh});
        return tra.contains(app) && lenhDuoc.value(app, true);
    }

    std::mutex khoa;
};
