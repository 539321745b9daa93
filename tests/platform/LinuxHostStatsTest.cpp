/*
 * Feeds made-up proc and sys files to the host reader and checks processor ticks, memory and the
 * processor's name. The figures are optional values that stay empty when a file is missing or
 * malformed, while an unknown processor name is an empty string. Installed memory and the
 * processor name have further sources to fall back on, and the cases take the better ones away to
 * reach them.
 */
#include "platform/linux/LinuxHostStats.h"
#include "support/FakeSysTree.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(LinuxHostStats, TicksFoldIntoBusyAndIdle) {
    FakeSysTree tree;
    // The arguments follow the order of the kernel's cpu line: user, nice, system, idle,
    // input/output wait, interrupts, soft interrupts, stolen. So system becomes 40 + 2 + 3 + 1 =
    // 46 and idle 1000 + 30 = 1030.
    tree.stat(100, 5, 40, 1000, 30, 2, 3, 1);
    LinuxHostStats host(tree.root());
    const auto t = host.cpuTicks();
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->size(), 1u);
    EXPECT_EQ((*t)[0].user, 100u);
    EXPECT_EQ((*t)[0].nice, 5u);
    EXPECT_EQ((*t)[0].system, 46u);  // with interrupts and stolen time
    EXPECT_EQ((*t)[0].idle, 1030u);  // with time waiting for input and output

    tree.stat(0x8000000000000000ull, 0, 7, 0xFFFFFFFFFFFFFFF0ull);  // counters past the signed range
    const auto big = host.cpuTicks();
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ((*big)[0].user, 0x8000000000000000ull);
    EXPECT_EQ((*big)[0].idle, 0xFFFFFFFFFFFFFFF0ull);
}

TEST(LinuxHostStats, BadStatGivesNoTicks) {
    // In turn: letters, one counter too few, a single processor's line without the total, a
    // negative counter, an empty file, and bytes that are no text. One bad counter spoils the
    // whole line.
    const QByteArray cases[] = {
        "cpu  a b c d\n", "cpu  1 2 3\n", "cpu0 1 2 3 4\n", "cpu  1 2 -3 4\n", "", "\xff\xfe garbage",
    };
    for (const QByteArray& text : cases) {
        FakeSysTree tree;
        tree.write("proc/stat", text);
        EXPECT_EQ(LinuxHostStats(tree.root()).cpuTicks(), std::nullopt) << text.constData();
    }
    FakeSysTree old;
    old.write("proc/stat", "cpu  7 0 3 90\n");  // kernels before 2.6 give four counters
    EXPECT_EQ(LinuxHostStats(old.root()).cpuTicks()->at(0).idle, 90u);
    FakeSysTree empty;
    EXPECT_EQ(LinuxHostStats(empty.root()).cpuTicks(), std::nullopt);
}

TEST(LinuxHostStats, MemoryInUseIsTotalLessAvailable) {
    struct Case {
        QByteArray meminfo;
        std::optional<std::uint64_t> inUse;
        std::optional<std::uint64_t> total;
    };
    // In the first case 16384 - 4096 = 12288 kB are in use. Free memory does not stand in for a
    // missing MemAvailable. More available than total gives nothing, as the unsigned difference
    // would wrap round. A total without its kB unit is refused, and the memory in use goes with
    // it.
    const Case cases[] = {
        {"MemTotal:       16384 kB\nMemFree: 1 kB\nMemAvailable:    4096 kB\n", 12288ull * 1024, 16384ull * 1024},
        {"MemTotal:       16384 kB\nMemFree:         4096 kB\n", std::nullopt, 16384ull * 1024},
        {"MemTotal:       16384 kB\nMemAvailable:   32768 kB\n", std::nullopt, 16384ull * 1024},
        {"MemTotal:       16384\nMemAvailable:    4096 kB\n", std::nullopt, std::nullopt},
        {"MemTotal:       lots kB\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeSysTree tree;
        tree.write("proc/meminfo", c.meminfo);
        LinuxHostStats host(tree.root());
        EXPECT_EQ(host.memoryInUse(), c.inUse) << c.meminfo.constData();
        EXPECT_EQ(host.memoryTotal(), c.total) << c.meminfo.constData();
    }
}

TEST(LinuxHostStats, InstalledMemoryCountsOnlineBlocksElseMemTotal) {
    constexpr quint64 mib128 = 0x8000000;
    constexpr quint64 gib = 1024ull * 1024 * 1024;
    // 192 blocks of 128 MiB make exactly 24 GiB.
    const QList<QByteArray> online192(192, "online");
    struct Case {
        const char* name;
        std::function<void(FakeSysTree&)> make;
        std::optional<std::uint64_t> total;
    };
    const Case cases[] = {
        // The kernel's total of a 24 GiB machine is about 23.5 GiB.
        {"every block online", [&](FakeSysTree& t) { t.memoryBlocks(mib128, online192); }, 24 * gib},
        {"offline blocks left out",
         [](FakeSysTree& t) {
             // Three of the five blocks are online, so 3 * 2 GiB = 6 GiB. A block that is going
             // offline is already left out.
             t.memoryBlocks(2 * gib, {"online", "offline", "online", "going-offline", "online"});
         },
         6 * gib},
        {"other entries ignored",
         [](FakeSysTree& t) {
             t.memoryBlocks(mib128, {"online"});
             // Neither this entry nor the next is a numbered block, so the answer stays at one
             // block although both files say "online".
             t.write("sys/devices/system/memory/memory_x/state", "online\n");
             t.write("sys/devices/system/memory/auto_online_blocks", "online\n");
         },
         mib128},
        {"no block size",
         [&](FakeSysTree& t) {
             t.memoryBlocks(mib128, online192);
             t.remove("sys/devices/system/memory/block_size_bytes");
         },
         24641536ull * 1024},
        {"unreadable block size",
         [&](FakeSysTree& t) {
             t.memoryBlocks(mib128, online192);
             t.write("sys/devices/system/memory/block_size_bytes", "lots\n");
         },
         24641536ull * 1024},
        {"zero block size", [&](FakeSysTree& t) { t.memoryBlocks(0, online192); }, 24641536ull * 1024},
        {"no block online", [](FakeSysTree& t) { t.memoryBlocks(mib128, {"offline"}); }, 24641536ull * 1024},
        {"no blocks at all", [](FakeSysTree&) {}, 24641536ull * 1024},
    };
    for (const Case& c : cases) {
        FakeSysTree tree;
        // Written before the case changes the tree, so the fallback is there each time. 24641536
        // kB is 23.5 GiB, which differs from every block total in the cases and so shows which
        // source was used.
        tree.meminfo(24641536, 1000);
        c.make(tree);
        EXPECT_EQ(LinuxHostStats(tree.root()).memoryTotal(), c.total) << c.name;
        // The static form takes the sys and proc folders themselves and must agree with the
        // object's answer.
        EXPECT_EQ(LinuxHostStats::installedMemory(tree.root() + "/sys", tree.root() + "/proc"), c.total) << c.name;
    }
    FakeSysTree nothing;
    EXPECT_EQ(LinuxHostStats(nothing.root()).memoryTotal(), std::nullopt);
}

TEST(LinuxHostStats, CpuNameFromCpuinfoElseTheMachine) {
    struct Case {
        QList<QPair<QString, QByteArray>> files;
        QString name;
    };
    // The first "model name" wins over later ones, and an empty one counts as missing. The board's
    // model is 30 characters long and its 31st byte is a zero, which must not end up in the name.
    // With no source at all the name is empty.
    const Case cases[] = {
        {{{"proc/cpuinfo",
           "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X 8-Core "
           "Processor\nflags\t\t: fpu: vme\n\nprocessor\t: 1\nmodel name\t: other\n"}},
         "AMD Ryzen 7 5800X 8-Core Processor"},
        {{{"proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n"},
          {"sys/firmware/devicetree/base/model", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31)}},
         "Raspberry Pi 4 Model B Rev 1.4"},
        {{{"proc/cpuinfo", "Processor\t: ARMv7 Processor rev 4 (v7l)\nHardware\t: BCM2835\n"}},
         "ARMv7 Processor rev 4 (v7l)"},
        {{{"proc/cpuinfo", "model name\t:\n"}, {"sys/class/dmi/id/product_name", "ThinkPad X1\n"}}, "ThinkPad X1"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        FakeSysTree tree;
        for (const auto& [path, content] : c.files) tree.write(path, content);
        EXPECT_EQ(LinuxHostStats(tree.root()).cpuName(), c.name);
    }
}

}  // namespace
