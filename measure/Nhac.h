#pragma once
// The track playing (or paused) in a music player, and its transport commands.
//
// Threads: construct, `doc()` and `json()` on the main thread (the hub's tick); `lenh()` and
// `hienTai()` from any thread — the local server sends commands from its own thread through a
// hub closure. The current track is guarded by a mutex, and every player call is bounded by the
// players' short time-out, so a hung player never holds a thread for long.
#include "platform/MusicPlayers.h"

#include <QJsonObject>
#include <QString>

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
    // slack so a timer that fires early does not skip a poll). Main thread.
    void doc();

    // "next", "prev", anything else toggles play/pause; sent to the current track's player.
    // True when carried out; false without a track. Any thread.
    bool lenh(const QString& lenh);

    // "ten", "caSi", "dangPhat" (boolean); nothing without a track.
    std::optional<QJsonObject> json() const;

    // A copy of the current track. Any thread.
    std::optional<Bai> hienTai() const;

private:
    std::shared_ptr<MusicPlayers> players_;
    DongHo dongHo_;
    std::optional<std::chrono::steady_clock::time_point> lanCuoi_;
    mutable std::mutex khoa_;
    std::optional<Bai> hienTai_;
};
