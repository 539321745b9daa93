/*
 * Builds one reading from the temperature, host and GPU sources, any of which may be missing; what
 * cannot be read stays empty. Names and total memory are read once at construction and copied into
 * each reading. CPU load is the change in tick counters between two calls, so the first reading
 * has none and every call moves the starting point for the next.
 */
#include "measure/CamBien.h"

#include "core/Luat.h"
#include "measure/NhatKy.h"

#include <algorithm>

namespace {

constexpr double gb = 1024.0 * 1024.0 * 1024.0;

std::optional<double> sangGb(std::optional<double> bytes) {
    if (!bytes) return std::nullopt;
    return Luat::lamTron(*bytes / gb, 1);
}

std::optional<double> sangGb(std::optional<std::uint64_t> bytes) {
    if (!bytes) return std::nullopt;
    // Naming the optional type selects the overload above; a bare double would fit both.
    return sangGb(std::optional<double>(static_cast<double>(*bytes)));
}

}  // namespace

CamBien::CamBien(std::unique_ptr<SmcTransport> smc, std::unique_ptr<HostStats> h, std::unique_ptr<GpuStats> g, DongHo d)
    : nhiet_(std::move(smc)), host_(std::move(h)), gpu_(std::move(g)), dongHo_(std::move(d)) {
    if (!dongHo_) dongHo_ = [] { return QDateTime::currentDateTimeUtc(); };
    if (host_) {
        ten_.cpu = host_->cpuName();
        tong_ = sangGb(host_->memoryTotal());
    }
    std::optional<QString> gpuTen;
    if (gpu_) gpuTen = gpu_->name();
    // Without a GPU name, the CPU's name stands in.
    ten_.gpu = gpuTen ? *gpuTen : ten_.cpu;
    // The one place a missing sensor shows: the reading simply has no temperature.
    if (!nhiet_.coSmc())
        qCInfo(nhatKyMeasure) << "Sampler: no temperature sensors, so the readings carry no temperatures";
    else
        qCInfo(nhatKyMeasure) << "Sampler: CPU temperature keys" << nhiet_.khoaCpu() << "GPU temperature keys"
                              << nhiet_.khoaGpu();
}

SoDo CamBien::doc() {
    SoDo s;
    s.cpuTen = ten_.cpu;
    s.gpuTen = ten_.gpu;
    s.luc = dongHo_().toUTC().toString(Qt::ISODate);
    s.cpuDo = nhiet_.max(nhiet_.khoaCpu());
    s.gpuDo = nhiet_.max(nhiet_.khoaGpu());
    s.cpuTai = cpuTai();
    if (gpu_) {
        // One call supplies both load and memory, so they belong to the same sample.
        const GpuStats::Usage u = gpu_->usage();
        s.gpuTai = u.load;
        s.vram = sangGb(u.memoryInUse);
    }
    s.ram = ramDung();
    s.ramTong = tong_;
    return s;
}

std::optional<double> CamBien::cpuTai() {
    if (!host_) return std::nullopt;
    const auto ticks = host_->cpuTicks();
    // Leaving early keeps the old totals, so the next good read covers the longer interval.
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
    if (cpuTruoc_ && tatCa > cpuTruoc_->tong && ban >= cpuTruoc_->ban) {
        // Idle counters may step back a little (the kernel's I/O-wait time does), which would put
        // the busy share above the whole.
        const double phan =
            std::min(1.0, static_cast<double>(ban - cpuTruoc_->ban) / static_cast<double>(tatCa - cpuTruoc_->tong));
        // Busy 1000 to 1617 and total 4000 to 9000 give 0.1234, then 123.4, rounded to 123, so
        // 12.3 percent.
        tai = Luat::lamTron(phan * 1000, 0) / 10;
    }
    // Stored even when no load came out, so a counter reset costs one reading.
    cpuTruoc_ = NhipTruoc{ban, tatCa};
    return tai;
}

std::optional<double> CamBien::ramDung() {
    if (!host_) return std::nullopt;
    return sangGb(host_->memoryInUse());
}
