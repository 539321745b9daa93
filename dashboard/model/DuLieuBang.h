#pragma once
// The dashboard's data snapshot: a plain value the hub builds afresh on every tick.
#include "core/SoDo.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One entry of the temperature history: CPU and GPU temperature of one reading.
struct CapNhiet {
    std::optional<double> cpu;
    std::optional<double> gpu;
    bool operator==(const CapNhiet&) const = default;
};

struct DuLieuBang {
    std::optional<SoDo> d;
    std::optional<QString> gameTen;
    std::optional<QDateTime> gameBatDau;
    std::optional<QString> nhacTen;
    std::optional<QString> nhacCaSi;
    // Download and upload rates in bytes per second, measured over the time that really passed
    // between two ticks; absent until two counts have been taken.
    std::optional<double> mangVao;
    std::optional<double> mangRa;
    // Oldest first, at most 180 entries.
    QList<CapNhiet> lichSu;
    // The snapshot's time, in any time spec; the board shows it in local time.
    QDateTime bayGio;
    bool operator==(const DuLieuBang&) const = default;

    // A fixed full board for previews and captures: a game running for 1 h 23 min, a track
    // playing, steady network rates and the same six-minute history on every call.
    static DuLieuBang mau();
};
