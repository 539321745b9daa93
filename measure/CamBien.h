#pragma once
// The sampler: one reading of the machine per call.
#include "core/SoDo.h"
#include "measure/SMC.h"
#include "platform/GpuStats.h"
#include "platform/HostStats.h"
#include "platform/SmcTransport.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Built on the main thread; doc() then runs on a worker, never two at once. It touches no QObject.
class CamBien {
public:
    using DongHo = std::function<QDateTime()>;

    // A null `smc` means no controller. The names and the total memory are found here, once.
    CamBien(std::unique_ptr<SmcTransport> smc, std::unique_ptr<HostStats> host, std::unique_ptr<GpuStats> gpu,
            DongHo dongHo = {});

    SoDo doc();

    const QString& cpuTen() const { return ten_.cpu; }
    const QString& gpuTen() const { return ten_.gpu; }
    std::optional<double> ramTong() const { return tong_; }
    bool coSmc() const { return nhiet_.coSmc(); }

private:
    struct NhipTruoc {
        std::uint64_t ban = 0;
        std::uint64_t tong = 0;
    };

    std::optional<double> cpuTai();
    std::optional<double> ramDung();

    NhietSMC nhiet_;
    std::unique_ptr<HostStats> host_;
    std::unique_ptr<GpuStats> gpu_;
    DongHo dongHo_;
    std::optional<NhipTruoc> cpuTruoc_;
    struct {
        QString cpu;
        QString gpu;
    } ten_;
    std::optional<double> tong_;
};
