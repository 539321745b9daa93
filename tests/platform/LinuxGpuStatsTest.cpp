/*
 * Lays out graphics cards as files in a fake tree and checks which card is chosen and what is
 * reported for it. Load, memory and name are each a value or nothing, so a missing or malformed
 * file never passes for a zero. The name has several sources, tried in a fixed order.
 */
#include "platform/linux/LinuxGpuStats.h"
#include "support/FakeSysTree.h"

#include <gtest/gtest.h>

namespace {

TEST(LinuxGpuStats, NoCardGivesNothing) {
    FakeSysTree tree;
    LinuxGpuStats gpu(tree.root());
    EXPECT_EQ(gpu.usage().load, std::nullopt);
    EXPECT_EQ(gpu.usage().memoryInUse, std::nullopt);
    EXPECT_EQ(gpu.name(), std::nullopt);
}

TEST(LinuxGpuStats, TheCardWithStatisticsIsPreferred) {
    FakeSysTree tree;
    tree.card(0, {{"uevent", "DRIVER=i915\nPCI_ID=8086:9A49\n"}});
    // Chosen over card 0 because it has statistics, and over card 2, which has them too, because
    // it comes first.
    tree.card(1, {{"gpu_busy_percent", "37\n"},
                  {"mem_info_vram_used", "1610612736\n"},
                  {"product_name", "AMD Radeon RX 6800 XT\n"}});
    // A connector's folder begins with a card's name but is no card.
    tree.mkdir("sys/class/drm/card1-DP-1");
    tree.card(2, {{"gpu_busy_percent", "99\n"}});
    LinuxGpuStats gpu(tree.root());
    EXPECT_EQ(gpu.usage().load, 37.0);
    EXPECT_EQ(gpu.usage().memoryInUse, 1610612736.0);
    EXPECT_EQ(gpu.name(), QStringLiteral("AMD Radeon RX 6800 XT"));
}

TEST(LinuxGpuStats, BadStatisticsAreAbsent) {
    // The negative number and the hundred nines parse as numbers but lie outside what can be
    // accepted.
    const QByteArray cases[] = {"abc\n", "", "-1\n", "12 13\n", QByteArray(100, '9')};
    for (const QByteArray& text : cases) {
        FakeSysTree tree;
        tree.card(0, {{"gpu_busy_percent", text}, {"mem_info_vram_used", text}});
        LinuxGpuStats gpu(tree.root());
        EXPECT_EQ(gpu.usage().load, std::nullopt) << text.constData();
        EXPECT_EQ(gpu.usage().memoryInUse, std::nullopt) << text.constData();
    }
}

TEST(LinuxGpuStats, NameFromTheIdListElseTheDriver) {
    // Device 2484 stands under both vendors, so the search must end where the next vendor's block
    // begins.
    const QByteArray ids =
        "# comment\n10de  NVIDIA Corporation\n\t2484  GA104 [GeForce RTX 3070]\n\t\t1043 87d9  subsystem\n"
        "\t2486  GA104 [GeForce RTX 3060 Ti]\n1002  Advanced Micro Devices, Inc. [AMD/ATI]\n\t2484  not this one\n";
    FakeSysTree tree;
    tree.card(0, {{"vendor", "0x10de\n"}, {"device", "0x2484\n"}, {"uevent", "DRIVER=nouveau\n"}});
    tree.write("usr/share/misc/pci.ids", ids);
    EXPECT_EQ(LinuxGpuStats(tree.root()).name(), QStringLiteral("GA104 [GeForce RTX 3070]"));

    // This id is not in the list, so the driver named in uevent is used instead.
    tree.write("sys/class/drm/card0/device/device", "0x9999\n");
    EXPECT_EQ(LinuxGpuStats(tree.root()).name(), QStringLiteral("nouveau"));

    tree.remove("sys/class/drm/card0/device/uevent");
    EXPECT_EQ(LinuxGpuStats(tree.root()).name(), std::nullopt);

    // The driver's own product name wins; firmware may end it with a zero byte.
    tree.write("sys/class/drm/card0/device/product_name", QByteArray("Radeon Pro W6800\0", 17));
    EXPECT_EQ(LinuxGpuStats(tree.root()).name(), QStringLiteral("Radeon Pro W6800"));
}

}  // namespace
