#include "measure/CamBien.h"

#include "core/Luat.h"

#include <algorithm>

namespace {

constexpr double gb = 1024.0 * 1024.0 * 1024.0;

std::optional<double> sangGb(std::optional<double> bytes) {
    if (!bytes) return std::nullopt;
    return Luat::lamTron(*bytes / gb, 1);
}

std::optional<double> sangGb(std::optional<std::uint64_t> bytes) {
    if (!bytes) return std::nullopt;
    return sangGb(std::optional<double>(static_cast<double>(*bytes)));
}

}  // namespace

CamBien::CamBien(std::unique_ptr<SmcTransport> smc, std::unique_ptr<HostStats> h, std::unique_ptr<GpuStats> g,
                 DongHo d)
    : nhiet(std::move(smc)), host(std::move(h)), gpu(std::move(g)), dongHo(std::move(d)) {
    if (!dongHo) dongHo = [] { return QDateTime::currentDateTimeUtc(); };
    if (host) {
        ten.cpu = host->cpuName();
        tong = sangGb(host->memoryTotal());
    }
    std::optional<QString> gpuTen;
    if (gpu) gpuTen = gpu->name();
    ten.gpu = gpuTen ? *gpuTen : ten.cpu;
}

SoDo CamBien::doc() {
    SoDo s;
    s.cpuTen = ten.cpu;
    s.gpuTen = ten.gpu;
    s.luc = dongHo().toUTC().toString(Qt::ISODate);
    s.cpuDo = nhiet.max(nhiet.khoaCpu());
    s.gpuDo = nhiet.max(nhiet.khoaGpu());
    s.cpuTai = cpuTai();
    if (gpu) {
        const GpuStats::Usage u = gpu->usage();
        s.gpuTai = u.load;
        s.vram = sangGb(u.memoryInUse);
    }
    s.ram = ramDung();
    s.ramTong = tong;
    return s;
}

std::optional<double> CamBien::cpuTai() {
    if (!host) return std::nullopt;
    const auto ticks = host->cpuTicks();
    if (!ticks || ticks->empty()) return std::nullopt;
    std::uint64_t ban = 0;
    std::uint64_t tatCa = 0;
    for (const HostStats::CpuTicks& t : *ticks) {
        const std::uint64_t b = t.user + t.system + t.nice;
        ban += b;
        tatCa += b + t.idle;
    }
    std::optional<double> tai;
    // A busy total below the last one means the counters were reset: measure again from here.
    if (cpuTruoc && tatCa > cpuTruoc->tong && ban >= cpuTruoc->ban) {
        // Idle counters may step back a little (the kernel's I/O-wait time does), which would put
        // the busy share above the whole.
        const double phan = std::min(
            1.0, static_cast<double>(ban - cpuTruoc->ban) / static_cast<double>(tatCa - cpuTruoc->tong));
        tai = Luat::lamTron(phan * 1000, 0) / 10;
    }
    cpuTruoc = NhipTruoc{ban, tatCa};
    return tai;
}

std::optional<double> CamBien::ramDung() {
    if (!host) return std::nullopt;
    return sangGb(host->memoryInUse());
}
