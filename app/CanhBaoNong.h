#pragma once
// The overheat rule: a GPU (85 °C) or CPU (90 °C) that stays hot for 60 ticks raises one alert,
// and the same kind raises again no sooner than 1800 ticks later.
#include "core/SoDo.h"

#include <QJsonObject>

#include <optional>

struct CanhBaoNong {
    static constexpr double nguongGpu = 85.0;
    static constexpr double nguongCpu = 90.0;
    static constexpr int doDaiChuoi = 60;
    static constexpr int cachNhau = 1800;

    // Tick of the first reading of the current hot run; -1 when the last reading was not hot.
    int gpuNongTu = -1;
    int cpuNongTu = -1;
    // Tick of the last alert of each kind.
    int gpuBaoCuoi = -100000;
    int cpuBaoCuoi = -100000;

    // Tests the reading taken at tick `giay`. The alert to queue ({"loai", "doC"}), if any; when
    // both kinds alert on one reading the CPU's is the one returned.
    std::optional<QJsonObject> xet(const SoDo& d, int giay);
};
