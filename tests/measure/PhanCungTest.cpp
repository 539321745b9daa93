/*
 * Checks how PhanCung::doc turns a hardware report into a laptop flag and an ordered list of
 * MonCauHinh items. Most tests place hand-written JSON in a FakeHardwareReport under one key per
 * section, then compare the whole list, so a changed order or an extra item fails just as a wrong
 * text does. The last test builds a SysHardwareReport over a tree of sys, proc and usr files
 * instead, which runs the report's producer and its reader together. The cases also fix the line
 * between Apple machines and PCs, since that decides which maker and which memory wording appear.
 */
#include "measure/PhanCung.h"
#include "platform/linux/SysHardwareReport.h"
#include "support/FakeHardwareReport.h"
#include "support/FakeSysTree.h"

#include <gtest/gtest.h>

namespace {

// Separates memory from model in a laptop's note. It is expected only when both halves exist; with
// one half missing the note is the other half alone.
const QString dot = QString::fromUtf8(" · ");
// Opens the memory item's text on Apple machines. PC cases expect "RAM " and an empty maker
// instead.
const QString hopNhat = QString::fromUtf8("Bộ nhớ hợp nhất ");

// Wraps `muc`, the members of one JSON object without its braces, as the single entry of the
// hardware section. Leaving the braces out lets a caller append members to a shared prefix, as the
// PC cases do with a leading comma.
QByteArray hw(const QByteArray& muc) {
    return R"({"SPHardwareDataType":[{)" + muc + "}]}";
}

// A name such as "MacBook Pro" makes the machine a laptop, and one laptop item then replaces the
// cpu, gpu and mainboard items. The memory shows up twice, in the note and as its own item, while
// the processor counts "proc 10:8:2" show up nowhere.
TEST(PhanCung, LaptopReport) {
    FakeHardwareReport bao;
    bao.reports["SPHardwareDataType"] = hw(R"("machine_name":"MacBook Pro","chip_type":"Apple M1 Pro",
        "machine_model":"MacBookPro18,3","physical_memory":"16 GB","number_processors":"proc 10:8:2")");
    const auto kq = PhanCung::doc(bao);
    EXPECT_TRUE(kq.laptop);
    EXPECT_EQ(kq.mon,
              (QList<MonCauHinh>{{"laptop", "Apple", "MacBook Pro Apple M1 Pro", "16 GB" + dot + "MacBookPro18,3"},
                                 {"ram", "Apple", hopNhat + "16 GB", ""}}));
}

// Each absent or unusable member must vanish together with its separator. A numeric
// "physical_memory" counts as absent, so it gives neither a note nor a memory item; a chip that is
// only a tab leaves no trailing space after the name; and the lower-case "macbook pro" is still a
// laptop.
TEST(PhanCung, LaptopNoteAndModelWithoutDanglingParts) {
    struct Ca {
        QByteArray muc;
        MonCauHinh laptop;
    };
    const Ca cacCa[] = {
        {R"("machine_name":"MacBook Air","chip_type":"Apple M2")", {"laptop", "Apple", "MacBook Air Apple M2", ""}},
        {R"("machine_name":"MacBook Air","machine_model":"Mac14,2")", {"laptop", "Apple", "MacBook Air", "Mac14,2"}},
        {R"("machine_name":"MacBook","cpu_type":"Intel Core m3","physical_memory":8)",
         {"laptop", "Apple", "MacBook Intel Core m3", ""}},
        {R"("machine_name":"macbook pro","chip_type":"\t")", {"laptop", "Apple", "macbook pro", ""}},
    };
    for (const auto& c : cacCa) {
        FakeHardwareReport bao;
        bao.reports["SPHardwareDataType"] = hw(c.muc);
        const auto kq = PhanCung::doc(bao);
        // Stops the test here, because comparing the items of a machine taken for a desktop would
        // only add noise.
        ASSERT_TRUE(kq.laptop) << c.muc.toStdString();
        // The one-element list also proves that no memory item was added.
        EXPECT_EQ(kq.mon, QList<MonCauHinh>{c.laptop}) << c.muc.toStdString();
    }
}

// Without a laptop name the chip feeds two items: the cpu under its own name and the gpu as that
// name plus " GPU". "proc 12:8:4" loses its first word and becomes the cpu's note, and the model
// identifier goes in brackets after the machine's name.
TEST(PhanCung, DesktopReportGivesCpuGpuBoard) {
    FakeHardwareReport bao;
    bao.reports["SPHardwareDataType"] = hw(R"("machine_name":"Mac Studio","chip_type":"Apple M2 Max",
        "number_processors":"proc 12:8:4","machine_model":"Mac14,13","physical_memory":"32 GB")");
    const auto kq = PhanCung::doc(bao);
    EXPECT_FALSE(kq.laptop);
    EXPECT_EQ(kq.mon, (QList<MonCauHinh>{{"cpu", "Apple", "Apple M2 Max", "12:8:4"},
                                         {"gpu", "Apple", "Apple M2 Max GPU", ""},
                                         {"mainboard", "Apple", "Mac Studio (Mac14,13)", ""},
                                         {"ram", "Apple", hopNhat + "32 GB", ""}}));
}

// The presence of a PC key, even with an empty value, switches off the Apple wording and makers.
// On a PC the laptop flag follows "chassis_portable" and not the name, and it must be a JSON
// boolean: the text "true" leaves the machine a desktop.
TEST(PhanCung, PcReportNamesItsOwnMakersAndParts) {
    struct Ca {
        QByteArray muc;
        bool laptop;
        QList<MonCauHinh> mon;
    };
    // Carries "cpu_vendor", so each row built on it is already a PC before the row adds anything.
    const QByteArray pc = R"("machine_name":"B550 AORUS ELITE","chip_type":"AMD Ryzen 7 5800X","cpu_vendor":"AMD",
        "number_processors":"proc 16","physical_memory":"32 GB")";
    // Some fallbacks show only in the expected lists. With no "chip_type" the cpu item takes the
    // machine's name, so "Z790" appears as both cpu and mainboard. With neither name nor chip the
    // list is empty. The portable ThinkPad row names a graphics chip, yet gets no gpu item, as its
    // laptop item stands for the whole machine.
    const Ca cacCa[] = {
        {pc + R"(,"machine_vendor":"Gigabyte","gpu_name":"NVIDIA GPU","gpu_vendor":"NVIDIA","chassis_portable":false)",
         false,
         {{"cpu", "AMD", "AMD Ryzen 7 5800X", "16"},
          {"gpu", "NVIDIA", "NVIDIA GPU", ""},
          {"mainboard", "Gigabyte", "B550 AORUS ELITE", ""},
          {"ram", "", "RAM 32 GB", ""}}},
        {pc + R"(,"machine_model":"Rev 1.x")",
         false,
         {{"cpu", "AMD", "AMD Ryzen 7 5800X", "16"},
          {"mainboard", "", "B550 AORUS ELITE (Rev 1.x)", ""},
          {"ram", "", "RAM 32 GB", ""}}},
        // No maker for the machine or the card: a PC's parts are never said to be Apple's.
        {pc + R"(,"gpu_name":"Radeon RX 6600","chassis_portable":"true")",
         false,
         {{"cpu", "AMD", "AMD Ryzen 7 5800X", "16"},
          {"gpu", "", "Radeon RX 6600", ""},
          {"mainboard", "", "B550 AORUS ELITE", ""},
          {"ram", "", "RAM 32 GB", ""}}},
        // No graphics card found: no graphics item, rather than one named after the processor.
        {pc,
         false,
         {{"cpu", "AMD", "AMD Ryzen 7 5800X", "16"},
          {"mainboard", "", "B550 AORUS ELITE", ""},
          {"ram", "", "RAM 32 GB", ""}}},
        // Nothing known of the makers (a board without firmware tables): still no Apple anywhere.
        {R"("machine_name":"Raspberry Pi 4","chip_type":"BCM2835","cpu_vendor":"","physical_memory":"8 GB")",
         false,
         {{"cpu", "", "BCM2835", ""}, {"mainboard", "", "Raspberry Pi 4", ""}, {"ram", "", "RAM 8 GB", ""}}},
        // Any PC key marks a PC, even without the chip's maker.
        {R"("machine_name":"Z790","machine_vendor":"ASUS","physical_memory":"64 GB")",
         false,
         {{"cpu", "", "Z790", ""}, {"mainboard", "ASUS", "Z790", ""}, {"ram", "", "RAM 64 GB", ""}}},
        // No firmware tables at all: nothing is called a Mac, and what has no name is left out.
        {R"("chip_type":"Intel(R) Core(TM) i5","cpu_vendor":"Intel")",
         false,
         {{"cpu", "Intel", "Intel(R) Core(TM) i5", ""}}},
        {R"("cpu_vendor":"")", false, {}},
        {R"("machine_name":"Blade 15","chassis_portable":true)", true, {{"laptop", "", "Blade 15", ""}}},
        {R"("machine_name":"ThinkPad X1 Carbon","machine_model":"20XW","chip_type":"Intel(R) Core(TM) i7-1165G7",
            "cpu_vendor":"Intel","machine_vendor":"LENOVO","chassis_portable":true,"physical_memory":"16 GB",
            "gpu_name":"Intel GPU","gpu_vendor":"Intel")",
         true,
         {{"laptop", "LENOVO", "ThinkPad X1 Carbon Intel(R) Core(TM) i7-1165G7", "16 GB" + dot + "20XW"},
          {"ram", "", "RAM 16 GB", ""}}},
    };
    // Each row gets a fresh report, and the failure text is the row's JSON, since the rows have no
    // names of their own.
    for (const auto& c : cacCa) {
        FakeHardwareReport bao;
        bao.reports["SPHardwareDataType"] = hw(c.muc);
        const auto kq = PhanCung::doc(bao);
        EXPECT_EQ(kq.laptop, c.laptop) << c.muc.toStdString();
        EXPECT_EQ(kq.mon, c.mon) << c.muc.toStdString();
    }
}

// Input that cannot be parsed and valid JSON of the wrong shape must end in the same result, with
// no part of the report half used.
TEST(PhanCung, MissingOrBrokenReportsGiveTheDefaults) {
    // A Mac whose report is lost: named "Mac", without a graphics item that nothing names.
    const QList<MonCauHinh> macDinh{{"cpu", "Apple", "Mac", ""}, {"mainboard", "Apple", "Mac", ""}};
    // The fourth and fifth bodies do contain a MacBook, but one has an object where an array
    // belongs and the other has a 3 beside the good entry. Both give the desktop defaults, so a
    // single element of the wrong type discards the whole section. The last one has a number for a
    // name, which counts as no name.
    const QByteArray cacCa[] = {"",
                                "not json",
                                R"({"SPHardwareDataType":[]})",
                                R"({"SPHardwareDataType":{"machine_name":"MacBook"}})",
                                R"({"SPHardwareDataType":[{"machine_name":"MacBook"}, 3]})",
                                R"({"SPHardwareDataType":[{"machine_name":1}]})"};
    for (const auto& c : cacCa) {
        FakeHardwareReport bao;
        bao.reports["SPHardwareDataType"] = c;
        // The same body goes under the storage and display keys as well, so a broken section there
        // must add no item either.
        bao.reports["SPNVMeDataType"] = c;
        bao.reports["SPDisplaysDataType"] = c;
        const auto kq = PhanCung::doc(bao);
        EXPECT_FALSE(kq.laptop) << c.toStdString();
        EXPECT_EQ(kq.mon, macDinh) << c.toStdString();
    }
}

// Returns the storage item for the given "_items" array, or an empty MonCauHinh when there is
// none. The machine is a MacBook without memory, so the list holds the laptop item first and
// storage, if present, at index 1; adding "physical_memory" here would shift that index.
MonCauHinh oCung(const QByteArray& items) {
    FakeHardwareReport bao;
    bao.reports["SPHardwareDataType"] = hw(R"("machine_name":"MacBook Pro")");
    bao.reports["SPNVMeDataType"] = R"({"SPNVMeDataType":[{"_items":)" + items + "}]}";
    const auto kq = PhanCung::doc(bao);
    return kq.mon.size() > 1 ? kq.mon[1] : MonCauHinh{};
}

TEST(PhanCung, Storage) {
    EXPECT_EQ(oCung(R"([{"_name":"APPLE SSD AP0512Q","size":"500.28 GB"}])"),
              (MonCauHinh{"o-cung", "Apple", "APPLE SSD AP0512Q 500.28 GB", ""}));
    // Five entries come down to three: the one without a name is skipped, an empty size adds
    // nothing after "B", and "D" falls beyond the limit of three names.
    EXPECT_EQ(
        oCung(R"([{"_name":"A","size":"1 TB"},{"_name":"B","size":""},{"size":"9 TB"},{"_name":"C"},{"_name":"D"}])"),
        (MonCauHinh{"o-cung", "", "A 1 TB + B + C", ""}));
    // Apple is named as the maker only if the drives agree; one drive from elsewhere leaves the
    // field empty.
    EXPECT_EQ(oCung(R"([{"_name":"Samsung SSD 990 PRO","size":"2 TB"},{"_name":"APPLE SSD"}])").hang, "");
    EXPECT_EQ(oCung(R"([])"), MonCauHinh{});
    EXPECT_EQ(oCung(R"([{"size":"1 TB"}])"), MonCauHinh{});
    // As in the hardware section, one element that is not an object voids its valid neighbour.
    EXPECT_EQ(oCung(R"([{"_name":"A"}, "x"])"), MonCauHinh{});
}

// Built-in panels are left out, and the note counts the displays that remain, named or not. For A,
// {}, B, C, D the count is 5 while the text stops at three names. A single display gets no count,
// and displays without a single name give no item.
TEST(PhanCung, Displays) {
    struct Ca {
        QByteArray ndrvs;
        std::optional<MonCauHinh> mon;
    };
    // A panel excluded by its connection type. The exact value matters: the row with "Internal"
    // keeps its display A.
    const QByteArray trong = R"({"_name":"Color LCD","spdisplays_connection_type":"spdisplays_internal"})";
    const Ca cacCa[] = {
        {"[" + trong + R"(,{"_name":"DELL U2720Q"},{"_name":"LG HDR 4K"}])",
         MonCauHinh{"man-hinh", "", "DELL U2720Q + LG HDR 4K", QString::fromUtf8("2 màn")}},
        {"[" + trong + R"(,{"_name":"DELL U2720Q"}])", MonCauHinh{"man-hinh", "", "DELL U2720Q", ""}},
        {"[" + trong + "]", std::nullopt},
        {R"([{"_name":"Built-In Retina Display"}])", std::nullopt},
        {R"([{"_name":"A"},{},{"_name":"B"},{"_name":"C"},{"_name":"D"}])",
         MonCauHinh{"man-hinh", "", "A + B + C", QString::fromUtf8("5 màn")}},
        {R"([{"_name":"A","spdisplays_connection_type":"Internal"},{}])",
         MonCauHinh{"man-hinh", "", "A", QString::fromUtf8("2 màn")}},
        {R"([{}])", std::nullopt},
    };
    for (const auto& c : cacCa) {
        FakeHardwareReport bao;
        bao.reports["SPHardwareDataType"] = hw(R"("machine_name":"MacBook Pro")");
        bao.reports["SPDisplaysDataType"] = R"({"SPDisplaysDataType":[{"spdisplays_ndrvs":)" + c.ndrvs + "}]}";
        const auto kq = PhanCung::doc(bao);
        // The display item comes last, and with no memory or storage in the report a second item
        // can only be the display. A lone laptop item therefore means none was found.
        const std::optional<MonCauHinh> mon = kq.mon.size() > 1 ? std::optional(kq.mon.last()) : std::nullopt;
        EXPECT_EQ(mon, c.mon) << c.ndrvs.toStdString();
    }
}

// Fills every section at once to fix the order of the list. The JSON form keeps "ghiChu" even when
// it is empty, so a reader of it can count on four keys.
TEST(PhanCung, ItemOrderAndWireForm) {
    FakeHardwareReport bao;
    bao.reports["SPHardwareDataType"] =
        hw(R"("machine_name":"Mac mini","chip_type":"Apple M4","physical_memory":"24 GB")");
    bao.reports["SPNVMeDataType"] = R"({"SPNVMeDataType":[{"_items":[{"_name":"APPLE SSD","size":"512 GB"}]}]})";
    bao.reports["SPDisplaysDataType"] = R"({"SPDisplaysDataType":[{"spdisplays_ndrvs":[{"_name":"Studio Display"}]}]})";
    const auto kq = PhanCung::doc(bao);
    QStringList loai;
    for (const auto& m : kq.mon) loai << m.loai;
    EXPECT_EQ(loai, (QStringList{"cpu", "gpu", "mainboard", "ram", "o-cung", "man-hinh"}));
    EXPECT_EQ(kq.mon[1].model, "Apple M4 GPU");
    EXPECT_EQ(kq.mon[2].json(),
              (QJsonObject{{"loai", "mainboard"}, {"hang", "Apple"}, {"model", "Mac mini"}, {"ghiChu", ""}}));
}

// The desktop card as this system's own report makes it, from firmware tables and DRM cards.
TEST(PhanCung, PcFromItsOwnSystemTree) {
    struct Ca {
        const char* ten;
        // Paths relative to the tree's root, each with the file's content.
        QList<QPair<QString, QByteArray>> tep;
        QList<MonCauHinh> mon;
    };
    // One processor record, which is why the expected cpu note is "1". The vendor "AuthenticAMD"
    // is expected back as "AMD".
    const QByteArray cpu = "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 5 7600\n";
    // The mainboard's maker follows sys_vendor: the first case has only board_vendor and expects
    // an empty maker. Given both names, the product leads and the board goes in brackets. In the
    // third case 0x10de and 0x2484 are looked up in pci.ids as the vendor line "10de" and the
    // indented "2484" below it.
    const Ca cacCa[] = {
        {"a board without a model and a named card",
         {{"sys/class/dmi/id/board_name", "B650M PRO\n"},
          {"sys/class/dmi/id/board_vendor", "MSI\n"},
          {"proc/cpuinfo", cpu},
          {"sys/class/drm/card0/device/vendor", "0x1002\n"},
          {"sys/class/drm/card0/device/product_name", "Radeon RX 7600\n"}},
         {{"cpu", "AMD", "AMD Ryzen 5 7600", "1"},
          {"gpu", "AMD", "Radeon RX 7600", ""},
          {"mainboard", "", "B650M PRO", ""}}},
        {"product and board",
         {{"sys/class/dmi/id/product_name", "MS-7D77\n"},
          {"sys/class/dmi/id/board_name", "B650M PRO\n"},
          {"sys/class/dmi/id/sys_vendor", "Micro-Star International Co., Ltd.\n"},
          {"proc/cpuinfo", cpu}},
         {{"cpu", "AMD", "AMD Ryzen 5 7600", "1"},
          {"mainboard", "Micro-Star International Co., Ltd.", "MS-7D77 (B650M PRO)", ""}}},
        {"a card named by the PCI ID list",
         {{"sys/class/dmi/id/board_name", "B650M PRO\n"},
          {"proc/cpuinfo", cpu},
          {"sys/class/drm/card0/device/vendor", "0x10de\n"},
          {"sys/class/drm/card0/device/device", "0x2484\n"},
          {"usr/share/misc/pci.ids", "10de  NVIDIA Corporation\n\t2484  GA104 [GeForce RTX 3070]\n"}},
         {{"cpu", "AMD", "AMD Ryzen 5 7600", "1"},
          {"gpu", "NVIDIA", "GA104 [GeForce RTX 3070]", ""},
          {"mainboard", "", "B650M PRO", ""}}},
        {"no firmware tables and no card", {{"proc/cpuinfo", cpu}}, {{"cpu", "AMD", "AMD Ryzen 5 7600", "1"}}},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        // A new tree for each case keeps the files of one from showing up in the next.
        FakeSysTree cay;
        for (const auto& [duong, noiDung] : c.tep) cay.write(duong, noiDung);
        SysHardwareReport bao(cay.root() + "/sys", cay.root() + "/proc", cay.root() + "/usr");
        const auto kq = PhanCung::doc(bao);
        EXPECT_FALSE(kq.laptop);
        // The memory item depends on the machine the test runs on.
        QList<MonCauHinh> mon = kq.mon;
        mon.removeIf([](const MonCauHinh& m) { return m.loai == "ram"; });
        EXPECT_EQ(mon, c.mon);
        // Runs over the unfiltered list, so the memory item is covered here too. "()" would betray
        // an empty model put in brackets, and "Mac" the default name of a lost report.
        for (const MonCauHinh& m : kq.mon) {
            EXPECT_FALSE(m.model.contains("()") || m.model.contains("Mac")) << m.model.toStdString();
        }
    }
}

}  // namespace
