/*
 * Drives the controller through raw SMC records, with the sensors laid out as files in a fake
 * system tree. The helpers turn four-letter keys into numbers and back, send one record at a time,
 * and walk the whole key list by asking for the count, then the key at each index, then its value.
 * A test writes the files, opens the controller on the tree's root and compares that list. The
 * files hold thousandths of a degree and the keys give degrees as floats, so "57125" is read as
 * 57.125.
 */
#include "platform/linux/HwmonSmc.h"
#include "support/FakeSysTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The first character lands in the highest byte, so "TC00" becomes 0x54433030. Each one goes
// through an unsigned byte first, since a negative char would spread its sign over the higher
// bits. `k` needs at least four characters.
std::uint32_t pack(const char* k) {
    return (std::uint32_t(std::uint8_t(k[0])) << 24) | (std::uint32_t(std::uint8_t(k[1])) << 16) |
           (std::uint32_t(std::uint8_t(k[2])) << 8) | std::uint8_t(k[3]);
}

// The reverse of pack. The length is passed because the four characters have no closing zero.
QString unpack(std::uint32_t c) {
    const char t[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
    return QString::fromLatin1(t, 4);
}

// A call that gives no reply fails the test here. A request the controller turns down still gives
// a reply, with a nonzero result byte, and judging that is left to the caller.
smcrecord::Record ask(SmcTransport& smc, std::uint8_t command, std::uint32_t key, std::uint32_t index = 0) {
    smcrecord::Record r{};
    smcrecord::putU32(r, smcrecord::key, key);
    smcrecord::putU32(r, smcrecord::index, index);
    r[smcrecord::command] = command;
    auto reply = smc.call(r);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(smcrecord::Record{});
}

// Every enumerated key with its value, or with nothing when the read fails.
QList<QPair<QString, std::optional<float>>> listing(SmcTransport& smc) {
    QList<QPair<QString, std::optional<float>>> out;
    const auto count = ask(smc, smcrecord::cmdReadValue, pack("#KEY"));
    const std::uint8_t* b = count.data() + smcrecord::bytes;
    // The count comes high byte first: the bytes 0, 0, 0, 5 mean five keys.
    const std::uint32_t n = (std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto at = ask(smc, smcrecord::cmdKeyAtIndex, 0, i);
        const std::uint32_t key = smcrecord::getU32(at, smcrecord::key);
        const auto value = ask(smc, smcrecord::cmdReadValue, key);
        std::optional<float> v;
        // emplace creates the float before memcpy fills it. The four bytes are copied as they lie,
        // in this machine's own order, unlike the count above. With a nonzero result the optional
        // stays empty, which keeps a failed read apart from 0 degrees.
        if (value[smcrecord::result] == 0) std::memcpy(&v.emplace(), value.data() + smcrecord::bytes, 4);
        out.append({unpack(key), v});
    }
    return out;
}

TEST(HwmonSmc, NoCpuOrGpuSensorMeansNoController) {
    FakeSysTree tree;
    EXPECT_EQ(HwmonSmc::open(tree.root()), nullptr);  // no hwmon folder at all
    tree.hwmon("nvme", {"38850\n"});
    tree.hwmon("acpitz", {"27800\n"});
    // A processor driver without a single input file counts no more than having no such chip.
    tree.hwmon("coretemp", {});
    EXPECT_EQ(HwmonSmc::open(tree.root()), nullptr);
}

TEST(HwmonSmc, SensorsBecomeKeysInNaturalOrder) {
    FakeSysTree tree;
    tree.hwmon("nvme", {"38850\n"});
    const QString core = tree.hwmon("coretemp", {"61000\n", "58000\n"});
    // Has to follow temp2 as the third key, although a plain text sort would put "temp10" before
    // "temp2".
    tree.write(core + "/temp10_input", "57125\n");
    tree.write(core + "/temp2_label", "Core 0\n");
    for (int i = 3; i < 10; ++i) tree.hwmon("iwlwifi_1", {});
    tree.hwmon("amdgpu", {"45000\n", "-2500\n"});  // hwmon10 comes after hwmon9
    tree.hwmon("cpu0_thermal", {"47200\n"});

    auto smc = HwmonSmc::open(tree.root());
    ASSERT_NE(smc, nullptr);
    // Processor keys are numbered on across chips, so cpu0_thermal gets TC03 after the three of
    // coretemp. The second amdgpu input has no key: without labels only the first one of that chip
    // counts.
    const QList<QPair<QString, std::optional<float>>> want = {
        {"TC00", 61.0f}, {"TC01", 58.0f}, {"TC02", 57.125f}, {"TC03", 47.2f}, {"Tg00", 45.0f}};
    EXPECT_EQ(listing(*smc), want);

    const auto info = ask(*smc, smcrecord::cmdKeyInfo, pack("Tg00"));
    EXPECT_EQ(info[smcrecord::result], 0);
    // Type names are four characters, so "flt" is filled up with a blank.
    EXPECT_EQ(unpack(smcrecord::getU32(info, smcrecord::dataType)), QStringLiteral("flt "));
    EXPECT_EQ(smcrecord::getU32(info, smcrecord::dataSize), 4u);
    const auto countInfo = ask(*smc, smcrecord::cmdKeyInfo, pack("#KEY"));
    EXPECT_EQ(unpack(smcrecord::getU32(countInfo, smcrecord::dataType)), QStringLiteral("ui32"));
}

// Each case lists chips with pairs of label and raw value, and the keys that must come out. With
// Tctl at 75000 and Tdie at 55000, for example, the one key is TC00 at 55 degrees.
TEST(HwmonSmc, LabelsChooseTheSensorsThatCount) {
    using Chip = QPair<QByteArray, QList<QPair<QByteArray, QByteArray>>>;
    using Listing = QList<QPair<QString, std::optional<float>>>;
    struct Case {
        const char* name;
        QList<Chip> chips;
        Listing want;
    };
    const Case cases[] = {
        {"k10temp: Tdie over the offset Tctl",
         {{"k10temp", {{"Tctl", "75000"}, {"Tdie", "55000"}, {"Tccd1", "52000"}}}},
         {{"TC00", 55.0f}}},
        {"k10temp: Tctl, not the hotter die",
         {{"k10temp", {{"Tctl", "62500"}, {"Tccd1", "58000"}, {"Tccd2", "66000"}}}},
         {{"TC00", 62.5f}}},
        {"coretemp: the package",
         {{"coretemp", {{"Package id 0", "58000"}, {"Core 0", "61000"}, {"Core 1", "63000"}}}},
         {{"TC00", 58.0f}}},
        {"coretemp: a package per socket",
         {{"coretemp", {{"Package id 0", "50000"}, {"Core 0", "52000"}}},
          {"coretemp", {{"Core 0", "56000"}, {"Package id 1", "54000"}}}},
         {{"TC00", 50.0f}, {"TC01", 54.0f}}},
        {"coretemp: every core without a package",
         {{"coretemp", {{"Core 0", "48000"}, {"Core 1", "57000"}}}},
         {{"TC00", 48.0f}, {"TC01", 57.0f}}},
        {"amdgpu: the edge, not junction or memory",
         {{"amdgpu", {{"edge", "52000"}, {"junction", "68000"}, {"mem", "74000"}}}},
         {{"Tg00", 52.0f}}},
        {"amdgpu without labels: the first", {{"amdgpu", {{"", "45000"}, {"", "70000"}}}}, {{"Tg00", 45.0f}}},
        {"nouveau", {{"nouveau", {{"", "41000"}}}}, {{"Tg00", 41.0f}}},
        {"hybrid laptop, discrete graphics asleep",
         {{"k10temp", {{"Tctl", "61000"}}},
          {"amdgpu", {{"edge", "49000"}}},
          {"amdgpu", {{"edge", ""}, {"junction", ""}, {"mem", ""}}}},
         {{"TC00", 61.0f}, {"Tg00", 49.0f}, {"Tg01", {}}}},
    };
    for (const Case& c : cases) {
        FakeSysTree tree;
        for (const auto& [driver, inputs] : c.chips) {
            QList<QPair<QByteArray, QByteArray>> lines;
            // An empty value stays an empty file without a newline. This is how the sleeping card
            // is made: its edge sensor still gets the key Tg01, but reading it gives nothing.
            for (const auto& [label, value] : inputs) lines.append({label, value.isEmpty() ? value : value + '\n'});
            tree.labelledHwmon(driver, lines);
        }
        auto smc = HwmonSmc::open(tree.root());
        ASSERT_NE(smc, nullptr) << c.name;
        EXPECT_EQ(listing(*smc), c.want) << c.name;
    }
}

TEST(HwmonSmc, NameOnTheDeviceIsFound) {
    FakeSysTree tree;
    // The name and the input both lie in the chip's device folder here, with nothing beside them
    // in hwmon0 itself.
    tree.write("sys/class/hwmon/hwmon0/device/name", "k10temp\n");
    tree.write("sys/class/hwmon/hwmon0/device/temp1_input", "52375\n");
    auto smc = HwmonSmc::open(tree.root());
    ASSERT_NE(smc, nullptr);
    EXPECT_EQ(listing(*smc), (QList<QPair<QString, std::optional<float>>>{{"TC00", 52.375f}}));
}

TEST(HwmonSmc, UnreadableValuesAndUnknownRequestsFail) {
    FakeSysTree tree;
    // The first four texts are no plain whole number: a word, nothing, two numbers, and one with
    // an exponent. The last two are good until their files are changed below.
    const QString chip = tree.hwmon("k10temp", {"abc\n", "", "52000 53000\n", "1e3\n", "60000\n", "70000\n"});
    auto smc = HwmonSmc::open(tree.root());
    ASSERT_NE(smc, nullptr);
    // Done after open(), to show that the keys are settled when the controller opens and the
    // values are read on request. The list keeps all six keys, and the two changed files just lose
    // their values.
    tree.remove(chip + "/temp5_input");
    tree.remove(chip + "/temp6_input");
    // A folder in place of the file still exists under that name but cannot be read as one.
    tree.mkdir(chip + "/temp6_input");
    const QList<QPair<QString, std::optional<float>>> want = {{"TC00", {}}, {"TC01", {}}, {"TC02", {}},
                                                              {"TC03", {}}, {"TC04", {}}, {"TC05", {}}};
    EXPECT_EQ(listing(*smc), want);

    EXPECT_NE(ask(*smc, smcrecord::cmdKeyInfo, pack("TC99"))[smcrecord::result], 0);
    EXPECT_NE(ask(*smc, smcrecord::cmdReadValue, pack("TA0P"))[smcrecord::result], 0);
    // Six keys have the indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_NE(ask(*smc, smcrecord::cmdKeyAtIndex, 0, 6)[smcrecord::result], 0);
    // The key exists, so it must be the command that is refused.
    EXPECT_NE(ask(*smc, 17, pack("TC00"))[smcrecord::result], 0);
}

}  // namespace
