/*
 * Checks the hardware report against temporary sys and proc trees, so the expected values do not
 * depend on the machine running the tests. Each test writes the few files it needs, asks for a
 * data type by name and compares the resulting JSON, mostly as a whole object, where an unexpected
 * key fails just as a missing one does. The fixture builds its report before a test writes
 * anything, so the report has to read the files when asked, not when constructed.
 */
#include "platform/linux/SysHardwareReport.h"
#include "support/FakeSysTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// An EDID block whose third descriptor names the monitor.
QByteArray edid(const QByteArray& name) {
    // Everything but the one descriptor stays zero, header and checksum included, so a reader that
    // insisted on either would find no name here.
    QByteArray e(128, '\0');
    QByteArray d(18, '\0');
    d[3] = char(0xFC);
    QByteArray t = name.left(13);
    // The text field is exactly 13 bytes: a shorter name ends in a newline and is padded with
    // spaces, so "Panel" becomes 5 letters, the newline and 7 spaces. A name of 13 or more fills
    // the field with no newline.
    if (t.size() < 13) t += '\n';
    t = t.leftJustified(13, ' ');
    d.replace(5, 13, t);
    // The 18-byte descriptors start at byte 54, so the third is at 54 + 2 * 18 = 90. Replacing
    // equal lengths keeps the block at 128 bytes.
    e.replace(90, 18, d);
    return e;
}

QJsonObject firstEntry(const QJsonObject& report, const char* dataType) {
    // A missing section or an empty array comes out as an empty object, not as a crash.
    return report.value(dataType).toArray().first().toObject();
}

struct SysHardwareReportTest : ::testing::Test {
    // Must stay declared before the report, whose initializer takes its paths from this tree.
    FakeSysTree t;
    SysHardwareReport report{t.root() + "/sys", t.root() + "/proc"};
};

TEST_F(SysHardwareReportTest, MachineFromDmiCpuinfoAndMeminfo) {
    t.write("sys/class/dmi/id/product_name", "MacBookPro18,3\n");
    t.write("sys/class/dmi/id/board_name", "Mac-1234\n");
    t.write("proc/cpuinfo",
            "processor\t: 0\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n\n"
            "processor\t: 1\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n");
    // 16248012 kB / 1048576 is about 15.495, which would round to 15; the expected "16 GB" needs
    // rounding up.
    t.write("proc/meminfo", "MemTotal:       16248012 kB\nMemFree:         1000 kB\n");
    EXPECT_EQ(firstEntry(report.report("SPHardwareDataType"), "SPHardwareDataType"),
              (QJsonObject{{"machine_name", "MacBookPro18,3"},
                           {"machine_model", "Mac-1234"},
                           {"chip_type", "AMD Ryzen 7 5800X 8-Core Processor"},
                           {"cpu_vendor", "AMD"},
                           {"number_processors", "proc 2"},
                           {"physical_memory", "16 GB"}}));
}

TEST_F(SysHardwareReportTest, PlaceholdersAndMissingFilesLeaveKeysOut) {
    t.write("sys/class/dmi/id/product_name", "To Be Filled By O.E.M.\n");
    // With the product name a placeholder, the board name moves up to be the machine name and no
    // machine_model is reported.
    t.write("sys/class/dmi/id/board_name", "B550 AORUS ELITE\n");
    t.write("proc/cpuinfo", "processor\t: 0\nHardware\t: BCM2835\n");
    EXPECT_EQ(firstEntry(report.report("SPHardwareDataType"), "SPHardwareDataType"),
              (QJsonObject{{"machine_name", "B550 AORUS ELITE"},
                           {"chip_type", "BCM2835"},
                           {"cpu_vendor", ""},
                           {"number_processors", "proc 1"}}));

    FakeSysTree empty;
    SysHardwareReport nothing(empty.root() + "/sys", empty.root() + "/proc");
    // Still a PC's report: the chip's maker is there, though unknown.
    EXPECT_EQ(firstEntry(nothing.report("SPHardwareDataType"), "SPHardwareDataType"),
              (QJsonObject{{"cpu_vendor", ""}}));
    EXPECT_TRUE(firstEntry(nothing.report("SPNVMeDataType"), "SPNVMeDataType").value("_items").toArray().isEmpty());
    EXPECT_TRUE(firstEntry(nothing.report("SPDisplaysDataType"), "SPDisplaysDataType")
                    .value("spdisplays_ndrvs")
                    .toArray()
                    .isEmpty());
    // A data type the report does not provide gives an object without even the section's key.
    EXPECT_EQ(nothing.report("SPAudioDataType"), QJsonObject());
}

TEST_F(SysHardwareReportTest, PcMakersChassisAndFirstGraphicsCard) {
    t.write("sys/class/dmi/id/product_name", "20XW\n");
    t.write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    t.write("sys/class/dmi/id/chassis_type", "10\n");
    t.write("proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-1165G7\n");
    t.write("sys/class/drm/card0-eDP-1/status", "connected\n");
    // Card 1 is written before card 0, so the expected Radeon shows that the card's number
    // decides, not the order of creation.
    t.card(1, {{"vendor", "0x10de\n"}});
    t.card(0, {{"vendor", "0x1002\n"}, {"product_name", "Radeon RX 6600\n"}});
    EXPECT_EQ(firstEntry(report.report("SPHardwareDataType"), "SPHardwareDataType"),
              (QJsonObject{{"machine_name", "20XW"},
                           {"machine_vendor", "LENOVO"},
                           {"chassis_portable", true},
                           {"chip_type", "Intel(R) Core(TM) i7-1165G7"},
                           {"cpu_vendor", "Intel"},
                           {"number_processors", "proc 1"},
                           {"gpu_name", "Radeon RX 6600"},
                           {"gpu_vendor", "AMD"}}));
}

TEST_F(SysHardwareReportTest, PcKeysFromEachSource) {
    struct Case {
        const char* file;
        QByteArray content;
        QJsonObject expected;
    };
    // Each row puts a single file in a fresh tree, so its keys can come from that source alone. An
    // unknown vendor_id passes through unchanged, a model name can supply the vendor but a
    // Hardware line cannot, and a graphics card with an unrecognised vendor and no product name
    // adds nothing.
    const Case cases[] = {
        {"sys/class/dmi/id/sys_vendor", "To Be Filled By O.E.M.\n", {{"cpu_vendor", ""}}},
        {"sys/class/dmi/id/chassis_type", "3\n", {{"chassis_portable", false}, {"cpu_vendor", ""}}},
        {"sys/class/dmi/id/chassis_type", "31\n", {{"chassis_portable", true}, {"cpu_vendor", ""}}},
        {"sys/class/dmi/id/chassis_type", "x\n", {{"cpu_vendor", ""}}},
        {"proc/cpuinfo", "vendor_id\t: AuthenticAMD\n", {{"cpu_vendor", "AMD"}}},
        {"proc/cpuinfo",
         "vendor_id\t: HygonGenuine\nmodel name\t: Hygon C86\n",
         {{"cpu_vendor", "HygonGenuine"}, {"chip_type", "Hygon C86"}}},
        {"proc/cpuinfo",
         "model name\t: Intel(R) Xeon(R) CPU\n",
         {{"cpu_vendor", "Intel"}, {"chip_type", "Intel(R) Xeon(R) CPU"}}},
        {"proc/cpuinfo", "Hardware\t: AMD Board\n", {{"chip_type", "AMD Board"}, {"cpu_vendor", ""}}},
        {"sys/class/drm/card0/device/vendor",
         "0x8086\n",
         {{"gpu_name", "Intel GPU"}, {"gpu_vendor", "Intel"}, {"cpu_vendor", ""}}},
        {"sys/class/drm/card0/device/vendor", "0x1af4\n", {{"cpu_vendor", ""}}},
        {"sys/class/drm/card0/device/product_name", "Virtual GPU\n", {{"gpu_name", "Virtual GPU"}, {"cpu_vendor", ""}}},
        {"sys/class/drm/card0/dev", "226:0\n", {{"cpu_vendor", ""}}},
    };
    for (const auto& c : cases) {
        FakeSysTree tree;
        tree.write(c.file, c.content);
        SysHardwareReport b(tree.root() + "/sys", tree.root() + "/proc");
        EXPECT_EQ(firstEntry(b.report("SPHardwareDataType"), "SPHardwareDataType"), c.expected)
            << c.file << " " << c.content.toStdString();
    }
}

TEST_F(SysHardwareReportTest, NvmeDrivesOnly) {
    t.write("sys/block/nvme1n1/device/model", "Samsung SSD 990 PRO 2TB                 \n");
    t.write("sys/block/nvme1n1/size", "3907029168\n");
    t.write("sys/block/nvme0n1/device/model", "APPLE SSD AP0512Q\n");
    // Sizes are in 512-byte sectors: 977105060 * 512 is about 500.28 * 10^9 bytes, hence decimal
    // "500.28 GB".
    t.write("sys/block/nvme0n1/size", "977105060\n");
    t.write("sys/block/nvme0n1p1/size", "1000\n");
    t.write("sys/block/sda/device/model", "WDC\n");
    // A drive with no model and zero size still takes its place in the list, as an empty object.
    t.write("sys/block/nvme2n1/size", "0\n");
    EXPECT_EQ(firstEntry(report.report("SPNVMeDataType"), "SPNVMeDataType").value("_items").toArray(),
              (QJsonArray{QJsonObject{{"_name", "APPLE SSD AP0512Q"}, {"size", "500.28 GB"}},
                          QJsonObject{{"_name", "Samsung SSD 990 PRO 2TB"}, {"size", "2 TB"}}, QJsonObject{}}));
}

TEST_F(SysHardwareReportTest, ConnectedDisplaysWithBuiltInPanelsMarked) {
    t.write("sys/class/drm/card0-eDP-1/status", "connected\n");
    t.write("sys/class/drm/card0-eDP-1/edid", edid("Panel"));
    t.write("sys/class/drm/card0-DP-2/status", "connected\n");
    t.write("sys/class/drm/card0-DP-2/edid", edid("DELL U2720Q"));
    // DP-10 is expected after DP-2, so connector numbers are compared as numbers; plain text order
    // would reverse them.
    t.write("sys/class/drm/card0-DP-10/status", "connected\n");
    // An all-zero EDID holds no name, yet the connected display still counts, as an empty object.
    t.write("sys/class/drm/card0-DP-10/edid", QByteArray(128, '\0'));
    t.write("sys/class/drm/card0-HDMI-A-1/status", "disconnected\n");
    t.write("sys/class/drm/card0/dev", "226:0\n");
    EXPECT_EQ(firstEntry(report.report("SPDisplaysDataType"), "SPDisplaysDataType").value("spdisplays_ndrvs").toArray(),
              (QJsonArray{QJsonObject{{"_name", "DELL U2720Q"}}, QJsonObject{},
                          QJsonObject{{"_name", "Panel"}, {"spdisplays_connection_type", "spdisplays_internal"}}}));
}

}  // namespace
