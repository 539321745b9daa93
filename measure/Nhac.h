#pragma once
// The track playing (or paused) in a music player, and its transport commands.
//
// Threads: construct, `doc()`, `lenh()` and `json()` on one thread (the main thread in the
// program); `hienTai()` from any thread. The players are asked on workers, so a player that
// hangs holds up only the worker that asked it; a poll asked for while one still runs does
// nothing. The tasks keep what they need alive themselves, so the Nhac may be destroyed while
// one still waits for a player.
#include "core/ChayTruoc.h"
#include "platform/MusicPlayers.h"

#include <QJsonObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Nhac {
public:
    struct Bai {
        QString ten;
        QString caSi;
        bool dangPhat = false;
        QString app;  // "Music" or "Spotify": the command goes to this player
        bool operator==(const Bai&) const = default;
    };

    using DongHo = std::function<std::chrono::steady_clock::time_point()>;

    explicit Nhac(std::shared_ptr<MusicPlayers> players, DongHo dongHo = std::chrono::steady_clock::now);

    // One poll, at most once every 5 seconds (measured on a monotonic clock, with a little
    // slack so a timer that fires early does not skip a poll). Ends when the players have
    // answered and the current track is replaced; at once when no poll is due or one still runs.
    QCoro::Task<void> doc();

    // Starts the next poll's question to the players now, on a worker, so that the poll finds the
    // answer ready. The same rule as `doc()`: nothing when no poll is due or one still runs. True
    // when it started.
    bool batTruoc();
    // Forgets a question asked ahead whose answer has come and has not been used, so that the next
    // poll asks again at once; one still waiting for the players is kept. True when one was forgotten.
    bool boTruoc();

    // "next", "prev", anything else toggles play/pause; sent to the current track's player.
    // True when carried out; false without a track.
    QCoro::Task<bool> lenh(QString lenh);

    // "ten", "caSi", "dangPhat" (boolean); nothing without a track.
    std::optional<QJsonObject> json() const;

    // A copy of the current track. Any thread.
    std::optional<Bai> hienTai() const;

private:
    // What outlives the Nhac while a poll waits for the players.
    struct Chung {
        mutable std::mutex khoa;
        std::optional<Bai> hienTai;
        bool dangDoc = false;  // a poll waits for the players; the owner's thread only
    };

    // The first running player with a track, in polling order. Blocks while the players answer.
    static std::optional<Bai> hoi(MusicPlayers& players);

    std::shared_ptr<MusicPlayers> players_;
    DongHo dongHo_;
    std::optional<std::chrono::steady_clock::time_point> lanCuoi_;
    std::shared_ptr<Chung> chung_ = std::make_shared<Chung>();
    ChayTruoc<std::optional<Bai>> truoc_;
};
