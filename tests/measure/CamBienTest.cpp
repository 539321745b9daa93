/*
 * Checks the reading that CamBien::doc() puts together from the sensor, host and graphics probes.
 * Scripted probes cover the arithmetic, rounding and absent values; the Linux probes then run on a
 * fake /sys and /proc tree. Processor load comes from tick differences between two readings, so
 * the order of the doc() calls matters there, while temperatures, memory and names already come
 * with the first.
 */
#include "measure/CamBien.h"
#include "measure/PhanCung.h"
#include "platform/linux/HwmonSmc.h"
#include "platform/linux/LinuxGpuStats.h"
#include "platform/linux/LinuxHostStats.h"
#include "platform/linux/SysHardwareReport.h"
#include "support/FakeProbes.h"
#include "support/FakeSysTree.h"
#include "support/ScriptedSmc.h"

#include <gtest/gtest.h>

namespace {

using Ticks = HostStats::CpuTicks;

// The scripts are shared with the fakes that build() makes, so what a test fills in here is what
// the probes answer. The clock stands still at a time with 750 ms, which shows that the time text
// drops them.
struct Sampler {
    std::shared_ptr<SmcScript> smc = std::make_shared<SmcScript>();
    std::shared_ptr<HostScript> host = std::make_shared<HostScript>();
    std::shared_ptr<GpuScript> gpu = std::make_shared<GpuScript>();
    bool withSmc = true;

    CamBien build() {
        return CamBien(withSmc ? std::make_unique<ScriptedSmc>(smc) : nullptr, std::make_unique<FakeHostStats>(host),
                       std::make_unique<FakeGpuStats>(gpu),
                       [] { return QDateTime(QDate(2025, 3, 1), QTime(8, 15, 30, 750), Qt::UTC); });
    }
};

// Two processors whose busy and idle ticks add up to the given totals.
std::vector<Ticks> ticks(std::uint64_t busy, std::uint64_t idle) {
    // The last share is taken by subtraction so odd totals stay exact: 11 busy ticks become 5, 4
    // and 2. All busy time sits on the first processor, so averaging a load per processor would
    // give another result than summing the ticks first.
    return {Ticks{busy / 2, busy - busy / 2 - busy / 4, idle / 2, busy / 4}, Ticks{0, 0, idle - idle / 2, 0}};
}

TEST(CamBien, CpuLoadFromTickDifferences) {
    struct Case {
        const char* what;
        std::optional<std::vector<Ticks>> first, second;
        std::optional<double> load;
    };
    // The top bit of a 32-bit number, negative if read as signed. From there 100 busy and 300 idle
    // ticks must still give 100 / 400 = 25.0.
    const std::uint64_t top = 0x80000000u;
    const Case cases[] = {
        {"300 of 1000", ticks(1000, 5000), ticks(1300, 5700), 30.0},
        {"333 of 1000", ticks(1000, 5000), ticks(1333, 5667), 33.3},
        {"1 of 3", ticks(10, 10), ticks(11, 12), 33.3},
        {"2 of 3", ticks(10, 10), ticks(12, 11), 66.7},
        {"half away from zero", ticks(0, 0), ticks(1, 1999), 0.1},
        {"no ticks elapsed", ticks(10, 10), ticks(10, 10), std::nullopt},
        {"busy went backwards", ticks(500, 10), ticks(400, 200), std::nullopt},
        {"idle stepped back", ticks(100, 1000), ticks(200, 990), 100.0},
        {"top bit set", std::vector<Ticks>{{top, 0, top, 0}}, std::vector<Ticks>{{top + 100, 0, top + 300, 0}}, 25.0},
    };
    for (const auto& c : cases) {
        Sampler s;
        // One answer for each doc() call below, in order. In the rounding row 1 busy and 1999 idle
        // ticks make 0.05 percent, expected as 0.1.
        s.host->ticks = {c.first, c.second};
        CamBien cb = s.build();
        EXPECT_EQ(cb.doc().cpuTai, std::nullopt) << c.what << ": the first reading has nothing to compare with";
        EXPECT_EQ(cb.doc().cpuTai, c.load) << c.what;
    }
}

TEST(CamBien, FailedOrResetTickQueriesKeepMeasuringFromTheRightBaseline) {
    Sampler s;
    // The third answer is 50 busy and 50 idle ticks past the first, so 50.0. The fourth is lower
    // and only sets a new base, from which 10 busy and 40 idle ticks give 20.0.
    s.host->ticks = {ticks(100, 100), std::nullopt, ticks(150, 150), ticks(20, 20), ticks(30, 60)};
    CamBien cb = s.build();
    cb.doc();
    EXPECT_EQ(cb.doc().cpuTai, std::nullopt);  // failed: the first totals stay
    EXPECT_EQ(cb.doc().cpuTai, 50.0);          // measured against the first
    EXPECT_EQ(cb.doc().cpuTai, std::nullopt);  // counters reset: new baseline
    EXPECT_EQ(cb.doc().cpuTai, 20.0);
}

TEST(CamBien, ReadingCarriesEveryProbeRounded) {
    Sampler s;
    s.smc->keys = {SmcScript::temp(QStringLiteral("TC0P"), 45.25f), SmcScript::temp(QStringLiteral("TC1P"), 52.04f),
                   SmcScript::temp(QStringLiteral("Tg0D"), 38.0f)};
    s.host->name = QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor");
    s.host->total = 17179869184ull;
    // In units of 1024^3 bytes this is about 8.85, expected as 8.8; dividing by 10^9 would give
    // 9.5.
    s.host->inUse = 9'500'000'000ull;
    s.gpu->name = QStringLiteral("Navi 21");
    s.gpu->usage = {37.0, 1610612736.0};
    CamBien cb = s.build();

    SoDo want;
    want.cpuTen = QStringLiteral("AMD Ryzen 7 5800X 8-Core Processor");
    want.gpuTen = QStringLiteral("Navi 21");
    want.cpuDo = 52.0;
    want.gpuDo = 38.0;
    want.gpuTai = 37.0;
    want.vram = 1.5;
    want.ram = 8.8;
    want.ramTong = 16.0;
    want.luc = QStringLiteral("2025-03-01T08:15:30Z");
    EXPECT_EQ(cb.doc(), want);
    EXPECT_TRUE(cb.coSmc());
}

TEST(CamBien, MissingProbesLeaveFieldsEmpty) {
    Sampler s;
    s.withSmc = false;
    s.host->name = QStringLiteral("Apple M2");
    s.gpu->usage = {std::nullopt, std::nullopt};
    CamBien cb = s.build();
    const SoDo d = cb.doc();
    EXPECT_FALSE(cb.coSmc());
    EXPECT_EQ(d.gpuTen, QStringLiteral("Apple M2"));  // no GPU name: the processor's
    for (const auto& field : {d.cpuDo, d.gpuDo, d.cpuTai, d.gpuTai, d.vram, d.vramTong, d.ram, d.ramTong, d.fps})
        EXPECT_EQ(field, std::nullopt);

    // With no probe at all a reading still has its time, here from the default clock: 20
    // characters, as in 2025-03-01T08:15:30Z.
    CamBien bare(nullptr, nullptr, nullptr);
    const SoDo b = bare.doc();
    EXPECT_TRUE(b.cpuTen.isEmpty());
    EXPECT_EQ(b.ram, std::nullopt);
    EXPECT_EQ(b.luc.size(), 20);
    EXPECT_TRUE(b.luc.endsWith(u'Z'));
}

TEST(CamBien, OverTheLinuxProbes) {
    FakeSysTree tree;
    // The unreadable third value must not spoil the other two, of which the higher, 64.5, is
    // expected. The 99 degrees of acpitz must not count as the processor's.
    tree.hwmon("coretemp", {"61000\n", "64500\n", "garbage\n"});
    tree.hwmon("acpitz", {"99000\n"});
    // Edge is the one expected, 45.125 rounded to 45.1, though junction and mem are hotter.
    tree.labelledHwmon("amdgpu", {{"edge", "45125\n"}, {"junction", "68000\n"}, {"mem", "130000\n"}});
    tree.card(0, {{"gpu_busy_percent", "12\n"}, {"mem_info_vram_used", "2147483648\n"}, {"product_name", "Radeon\n"}});
    tree.write("proc/cpuinfo", "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n");
    tree.meminfo(16777216, 6291456);
    tree.stat(1000, 0, 0, 9000);

    CamBien cb(HwmonSmc::open(tree.root()), std::make_unique<LinuxHostStats>(tree.root()),
               std::make_unique<LinuxGpuStats>(tree.root()));
    EXPECT_TRUE(cb.coSmc());
    const SoDo first = cb.doc();
    EXPECT_EQ(first.cpuTen, QStringLiteral("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"));
    EXPECT_EQ(first.gpuTen, QStringLiteral("Radeon"));
    EXPECT_EQ(first.cpuDo, 64.5);
    EXPECT_EQ(first.gpuDo, 45.1);
    EXPECT_EQ(first.gpuTai, 12.0);
    EXPECT_EQ(first.vram, 2.0);
    EXPECT_EQ(first.ram, 10.0);
    EXPECT_EQ(first.ramTong, 16.0);

    // 250 more busy and 750 more idle ticks give 25.0. The sensors vanish before the second
    // reading, and the temperature must become empty instead of repeating 64.5.
    tree.stat(1250, 0, 0, 9750);
    tree.remove("sys/class/hwmon");
    const SoDo second = cb.doc();
    EXPECT_EQ(second.cpuTai, 25.0);
    EXPECT_EQ(second.cpuDo, std::nullopt);
}

TEST(CamBien, InstalledMemoryAgreesWithTheInventory) {
    // 24 GiB in 128 MiB blocks; the kernel keeps about half a gigabyte out of its total.
    FakeSysTree tree;
    tree.memoryBlocks(0x8000000, QList<QByteArray>(192, "online"));
    // This total is 23.5 GiB, so the 24.0 expected below has to come from the blocks: 192 times
    // 128 MiB.
    tree.meminfo(24641536, 12000000);
    tree.write("proc/cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 5 5600\n");
    CamBien cb(nullptr, std::make_unique<LinuxHostStats>(tree.root()), nullptr);
    EXPECT_EQ(cb.ramTong(), 24.0);
    EXPECT_EQ(cb.doc().ramTong, 24.0);
    SysHardwareReport report(tree.root() + "/sys", tree.root() + "/proc");
    const auto items = PhanCung::doc(report).mon;
    const auto ram = std::find_if(items.begin(), items.end(), [](const MonCauHinh& m) { return m.loai == "ram"; });
    ASSERT_NE(ram, items.end());
    EXPECT_EQ(ram->model, "RAM 24 GB");
}

TEST(CamBien, GraphicsAsleepAtStartReadsOnceAwake) {
    FakeSysTree tree;
    tree.labelledHwmon("k10temp", {{"Tctl", "61000\n"}});
    // Empty files are sensors without a value yet. They must not be dropped at open(), because the
    // same CamBien has to pick up 52.0 later.
    const QString dgpu = tree.labelledHwmon("amdgpu", {{"edge", ""}, {"junction", ""}});
    CamBien cb(HwmonSmc::open(tree.root()), nullptr, nullptr);
    EXPECT_EQ(cb.doc().gpuDo, std::nullopt);
    tree.write(dgpu + "/temp1_input", "52000\n");
    tree.write(dgpu + "/temp2_input", "70000\n");
    const SoDo awake = cb.doc();
    EXPECT_EQ(awake.gpuDo, 52.0);
    EXPECT_EQ(awake.cpuDo, 61.0);
}

}  // namespace
