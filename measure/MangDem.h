#pragma once
// Download and upload rates, in bytes per second, from the interfaces' cumulative counters.
// The hub calls doc() once a tick; the rates are measured over the time that really passed
// since the previous count, so a slow tick does not inflate them.
#include "platform/NetworkCounters.h"

#include <QHash>

#include <chrono>
#include <optional>

class MangDem {
public:
    using DongHo = std::chrono::steady_clock;

    explicit MangDem(NetworkCounters& nguon);

    // Reads the counters now; an unreadable list leaves the rates as they were.
    void doc();
    // The same with counters and a time given by the caller.
    void them(const std::vector<InterfaceCount>& dem, DongHo::time_point luc);

    // Absent until two counts have been taken.
    std::optional<double> vao() const { return vao_; }
    std::optional<double> ra() const { return ra_; }

private:
    struct Truoc {
        quint64 vao = 0;
        quint64 ra = 0;
    };
    NetworkCounters& nguon_;
    QHash<QString, Truoc> truoc_;
    std::optional<DongHo::time_point> lucTruoc_;
    std::optional<double> vao_;
    std::optional<double> ra_;
};
