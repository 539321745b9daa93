// Cost of one reading by the sampler over the Linux probes, on a fake system tree the size of a
// desktop's (8 CPU and 2 GPU sensors among other chips, 8 processors) and on this machine.
#include "measure/CamBien.h"
#include "platform/linux/HwmonSmc.h"
#include "platform/linux/LinuxGpuStats.h"
#include "platform/linux/LinuxHostStats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes a throwaway sysfs and procfs look-alike, points the three probes at it and times repeated
// `doc()` calls on the sampler that owns them. `buildTree` lays down every file through `put`,
// which makes the parent folders first because `QFile` does not create them. Both benchmarks end
// in `readings`, so they differ only in the root the probes read. The tree must be complete before
// the probes are opened on it.
void put(const QTemporaryDir& dir, const QString& rel, const QByteArray& content) {
    const QString path = dir.filePath(rel);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
}

void buildTree(const QTemporaryDir& dir) {
    // Temperatures are in thousandths of a degree, as hwmon gives them, and rise by one degree a
    // sensor: base 48000 with 8 sensors gives 49000 to 56000. With `temps` 0 the folder holds just
    // its name.
    const auto chip = [&](int n, const QByteArray& name, int temps, int base) {
        const QString folder = QStringLiteral("sys/class/hwmon/hwmon%1/").arg(n);
        put(dir, folder + "name", name + '\n');
        for (int i = 1; i <= temps; ++i) {
            put(dir, folder + QStringLiteral("temp%1_input").arg(i), QByteArray::number(base + 1000 * i) + '\n');
            put(dir, folder + QStringLiteral("temp%1_label").arg(i), "Core " + QByteArray::number(i) + '\n');
            put(dir, folder + QStringLiteral("temp%1_max").arg(i), "100000\n");
        }
    };
    chip(0, "AC", 0, 0);
    chip(1, "acpitz", 1, 27000);
    chip(2, "nvme", 3, 35000);
    chip(3, "coretemp", 8, 48000);
    chip(4, "iwlwifi_1", 1, 40000);
    chip(5, "amdgpu", 2, 41000);

    put(dir, "sys/class/drm/card0/device/gpu_busy_percent", "23\n");
    put(dir, "sys/class/drm/card0/device/mem_info_vram_used", "2684354560\n");
    put(dir, "sys/class/drm/card0/device/product_name", "AMD Radeon RX 6800 XT\n");

    QByteArray stat = "cpu  2255474 2110 630227 35418790 42315 0 5620 0 0 0\n";
    for (int i = 0; i < 8; ++i) stat += "cpu" + QByteArray::number(i) + " 281934 263 78778 4427348 5289 0 702 0 0 0\n";
    stat += "intr 112233445";
    // Every seventh count is non-zero, 172 of the 1200, which gives the line a realistic length
    // for a reader of the whole file.
    for (int i = 0; i < 1200; ++i) stat += ' ' + QByteArray::number(i % 7 == 0 ? 123456 : 0);
    stat +=
        "\nctxt 987654321\nbtime 1765800000\nprocesses 123456\nprocs_running 2\nprocs_blocked 0\n"
        "softirq 5566778 0 1 2 3 4 5 6 7 8 9\n";
    put(dir, "proc/stat", stat);

    QByteArray meminfo = "MemTotal:       32768000 kB\nMemFree:         9000000 kB\nMemAvailable:   20000000 kB\n";
    for (int i = 0; i < 50; ++i) meminfo += "Field" + QByteArray::number(i) + ":        123456 kB\n";
    put(dir, "proc/meminfo", meminfo);

    QByteArray cpuinfo;
    for (int i = 0; i < 8; ++i)
        cpuinfo += "processor\t: " + QByteArray::number(i) +
                   "\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz\n"
                   "flags\t\t: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov\n\n";
    put(dir, "proc/cpuinfo", cpuinfo);
}

// The first call stays outside the timed loop, so work done once at the start does not count
// towards the cost of a reading.
void readings(benchmark::State& state, CamBien& cb) {
    cb.doc();
    for (auto _ : state) {
        SoDo d = cb.doc();
        benchmark::DoNotOptimize(d);
    }
}

void BM_DocFakeTree(benchmark::State& state) {
    // Declared before the sampler so that it is destroyed after it: the folder is deleted with
    // this object.
    QTemporaryDir dir;
    buildTree(dir);
    CamBien cb(HwmonSmc::open(dir.path()), std::make_unique<LinuxHostStats>(dir.path()),
               std::make_unique<LinuxGpuStats>(dir.path()));
    // After `SkipWithError` the timed loop runs no iterations, so a tree the probes can't read
    // reports an error instead of a misleadingly fast time.
    if (!cb.doc().cpuDo) state.SkipWithError("the fake tree gave no CPU temperature");
    readings(state, cb);
}
BENCHMARK(BM_DocFakeTree)->Unit(benchmark::kMicrosecond);

void BM_DocThisMachine(benchmark::State& state) {
    CamBien cb(HwmonSmc::open(), std::make_unique<LinuxHostStats>(), std::make_unique<LinuxGpuStats>());
    readings(state, cb);
}
BENCHMARK(BM_DocThisMachine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
