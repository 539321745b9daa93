/*
 * Runs SMC and, on top of it, NhietSMC against a scripted controller instead of real hardware. A
 * test fills an SmcScript with keys, passes it to a ScriptedSmc transport, and keeps its own
 * shared pointer so that it can change keys or inspect the recorded requests while the reader is
 * in use. The SMC tests cover decoding, the layout of requests, caching and the key list. The
 * NhietSMC tests depend on timing: sensors are chosen in the constructor and read again by max, so
 * a script change before construction tests the choice and a later one tests the reading.
 */
#include "measure/SMC.h"
#include "support/ScriptedSmc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Keeps the script reachable after open() has handed the transport over to the SMC object.
struct Controller {
    std::shared_ptr<SmcScript> script = std::make_shared<SmcScript>();
    std::unique_ptr<SMC> open() { return SMC::mo(std::make_unique<ScriptedSmc>(script)); }
};

// Takes ints because values such as 0xFF would be a narrowing error in a list of signed chars.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b) out.append(char(v));
    return out;
}


// Copies the float in the machine's own byte order, unlike the integer and fixed-point cases,
// which list their high byte first.
QByteArray floatBytes(float f) {
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &f, 4);
    return b;
}

// A missing controller is an ordinary state for NhietSMC: the object can still be built, its lists
// are empty, and max gives nothing even for a key named outright.
TEST(SMC, NoTransportMeansNoController) {
    EXPECT_EQ(SMC::mo(nullptr), nullptr);
    NhietSMC nhiet(nullptr);
    EXPECT_FALSE(nhiet.coSmc());
    EXPECT_TRUE(nhiet.khoaCpu().isEmpty());
    EXPECT_TRUE(nhiet.khoaGpu().isEmpty());
    EXPECT_EQ(nhiet.max({QStringLiteral("TC0P")}), std::nullopt);
}

struct DecodeCase {
    const char* type;
    QByteArray bytes;
    // Overrides the size the key reports; unset, the size is that of `bytes`.
    std::optional<std::uint32_t> size;
    std::optional<double> value;
};

TEST(SMC, ValuesAreDecodedByTypeAndSize) {
    // The fixed-point types divide a big-endian integer: sp78 is signed over 256, so 0x2D80 =
    // 11648 gives 45.5 and 0xFF80 = -128 gives -0.5, while fpe2 is over 4, so 0x0100 = 256 gives
    // 64. The last three rows probe the size limits: 0 and 33 are refused, and 32 is accepted with
    // only the first byte used for ui8.
    const DecodeCase cases[] = {
        {"sp78", bytes({0x2D, 0x80}), {}, 45.5},
        {"sp78", bytes({0xFF, 0x80}), {}, -0.5},
        {"fpe2", bytes({0x01, 0x00}), {}, 64.0},
        {"ui16", bytes({0x01, 0x00}), {}, 256.0},
        {"ui8 ", bytes({0xC8}), {}, 200.0},
        {"ui32", bytes({0x01, 0x02, 0x03, 0x04}), {}, 16909060.0},
        {"ui32", bytes({0x01, 0x02}), {}, std::nullopt},  // fewer bytes than the type needs
        {"flt ", floatBytes(61.25f), {}, 61.25},
        {"flt", floatBytes(61.25f), {}, std::nullopt},  // types compare with their blanks
        {"ch8*", bytes({0x41}), {}, std::nullopt},
        {"ui8 ", bytes({7}), 0, std::nullopt},
        {"ui8 ", bytes({7}), 33, std::nullopt},
        {"ui8 ", bytes({7}), 32, 7.0},
    };
    for (const auto& c : cases) {
        Controller ctl;
        auto key = SmcScript::raw(QStringLiteral("TEST"), QString::fromLatin1(c.type), c.bytes);
        key.size = c.size;
        ctl.script->keys.push_back(key);
        auto smc = ctl.open();
        EXPECT_EQ(smc->doc(QStringLiteral("TEST")), c.value)
            << c.type << " " << c.bytes.toHex().constData() << " size " << c.size.value_or(c.bytes.size());
    }
}

TEST(SMC, RequestsCarryOnlyTheirFieldsAtFixedOffsets) {
    Controller ctl;
    ctl.script->keys.push_back(SmcScript::raw(QStringLiteral("TC0P"), QStringLiteral("sp78"), bytes({0x2D, 0x80})));
    auto smc = ctl.open();
    ASSERT_EQ(smc->doc(QStringLiteral("TC0P")), 45.5);
    // One value costs two requests, the key's information and then the value, because the second
    // needs the size the first returns.
    ASSERT_EQ(ctl.script->requests.size(), 2u);

    // Starts from all zeros and is compared whole, so a stray byte anywhere in the request fails
    // the test.
    smcrecord::Record info{};
    info[0] = 0x50, info[1] = 0x30, info[2] = 0x43, info[3] = 0x54;  // "TC0P", little-endian
    info[42] = 9;
    EXPECT_EQ(ctl.script->requests[0], info);

    smcrecord::Record read = info;
    read[42] = 5;
    read[28] = 2;  // size from the key information
    EXPECT_EQ(ctl.script->requests[1], read);

    // The script holds one key, so the last request asks for index 0. It carries the index at
    // offset 44 and leaves the key field at zero.
    smc->tatCaKhoa();
    const smcrecord::Record& atIndex = ctl.script->requests.back();
    EXPECT_EQ(atIndex[42], 8);
    EXPECT_EQ(smcrecord::getU32(atIndex, 44), 0u);
    EXPECT_EQ(smcrecord::getU32(atIndex, 0), 0u);
}

// A longer text is coded by its last four characters. In the other direction a byte of 0x80 makes
// the whole result empty, but a zero byte is kept as a character, so the expected string needs its
// explicit length of 4.
TEST(SMC, KeyTextsAndCodes) {
    EXPECT_EQ(SMC::maKhoa(QStringLiteral("#KEY")), 0x234B4559u);
    EXPECT_EQ(SMC::maKhoa(QStringLiteral("XTC0P")), SMC::maKhoa(QStringLiteral("TC0P")));
    EXPECT_EQ(SMC::chuoiKhoa(0x54433050u), QStringLiteral("TC0P"));
    EXPECT_EQ(SMC::chuoiKhoa(0x54438050u), QString());
    EXPECT_EQ(SMC::chuoiKhoa(0x54430050u), QString::fromLatin1("TC\0P", 4));
}

TEST(SMC, KeyInformationIsCachedOnlyWhenFound) {
    Controller ctl;
    ctl.script->keys.push_back(SmcScript::temp(QStringLiteral("TC0P"), 50));
    auto broken = SmcScript::temp(QStringLiteral("TC1P"), 50);
    broken.infoFails = true;
    ctl.script->keys.push_back(broken);
    auto smc = ctl.open();

    smc->doc(QStringLiteral("TC0P"));
    smc->doc(QStringLiteral("TC0P"));
    // The second read reuses the stored information but still fetches a fresh value.
    EXPECT_EQ(ctl.script->calls(smcrecord::cmdKeyInfo), 1);
    EXPECT_EQ(ctl.script->calls(smcrecord::cmdReadValue), 2);

    EXPECT_EQ(smc->doc(QStringLiteral("TC1P")), std::nullopt);
    ctl.script->find(QStringLiteral("TC1P"))->infoFails = false;
    EXPECT_EQ(smc->doc(QStringLiteral("TC1P")), 50.0);
    // One request for TC0P and two for TC1P: a failed lookup must not be stored, or a key that
    // recovers would stay unreadable.
    EXPECT_EQ(ctl.script->calls(smcrecord::cmdKeyInfo), 3);

    // Cached information must not hide a dead transport.
    ctl.script->callFails = true;
    EXPECT_EQ(smc->doc(QStringLiteral("TC0P")), std::nullopt);
}

TEST(SMC, KeyListFollowsTheCount) {
    struct Case {
        const char* what;
        std::optional<QByteArray> count;  // "#KEY" as flt bytes; nothing: derived from the list
        bool failSecondIndex;
        QStringList keys;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2.7 lists two keys. A negative or NaN count has to be rejected before it becomes an integer,
    // since that conversion is undefined in C++ when the value does not fit.
    const Case cases[] = {
        {"derived count", {}, false, {"TC0P", "TA0P", "Tg0P"}},
        {"fraction keeps its whole part", floatBytes(2.7f), false, {"TC0P", "TA0P"}},
        {"negative", floatBytes(-1.0f), false, {}},
        {"not finite", floatBytes(nan), false, {}},
        {"failed index skipped", {}, true, {"TC0P", "Tg0P"}},
    };
    for (const auto& c : cases) {
        Controller ctl;
        for (const char* k : {"TC0P", "TA0P", "Tg0P"}) ctl.script->keys.push_back(SmcScript::temp(k, 40));
        if (c.failSecondIndex) ctl.script->keys[1].indexFails = true;
        // Appended last so that the three sensors keep indexes 0 to 2.
        if (c.count)
            ctl.script->keys.push_back(SmcScript::raw(QStringLiteral("#KEY"), QStringLiteral("flt "), *c.count));
        EXPECT_EQ(ctl.open()->tatCaKhoa(), c.keys) << c.what;
    }

    // Here "#KEY" exists but cannot be read, which gives an empty list.
    Controller none;
    none.script->keys.push_back(SmcScript::temp(QStringLiteral("TC0P"), 40));
    none.script->keys.back().name = QStringLiteral("#KEY");
    none.script->keys.back().readFails = true;
    EXPECT_TRUE(none.open()->tatCaKhoa().isEmpty());
}

// The prefixes are case-sensitive: TC and Tp are processor sensors, Tg and TG graphics ones. Both
// bounds are exclusive, so 5 and 120 are dropped while 5.1 and 119.9 stay, and each list keeps the
// controller's order.
TEST(NhietSMC, ProbeKeepsPlausibleKeysByPrefix) {
    auto script = std::make_shared<SmcScript>();
    const std::pair<const char*, float> keys[] = {
        {"TC0P", 50}, {"Tg0D", 40},  {"tp01", 60}, {"Tp01", 60},     {"TC1P", 5},    {"TC2P", 120},
        {"TG1D", 70}, {"TGxx", 130}, {"TA0P", 30}, {"TC3P", 119.9f}, {"Tg2D", 5.1f},
    };
    for (const auto& [k, v] : keys) script->keys.push_back(SmcScript::temp(k, v));
    NhietSMC nhiet(std::make_unique<ScriptedSmc>(script));
    EXPECT_TRUE(nhiet.coSmc());
    EXPECT_EQ(nhiet.khoaCpu(), QStringList({"TC0P", "Tp01", "TC3P"}));
    EXPECT_EQ(nhiet.khoaGpu(), QStringList({"Tg0D", "TG1D", "Tg2D"}));
    // Counts the value reads sent for one key, leaving out information and index requests.
    const auto readOf = [&](const char* key) {
        return std::count_if(script->requests.begin(), script->requests.end(), [&](const smcrecord::Record& r) {
            return r[smcrecord::command] == smcrecord::cmdReadValue && smcrecord::getU32(r, 0) == SMC::maKhoa(key);
        });
    };
    // Names are filtered before any value is read, which spares a request for each unrelated key.
    EXPECT_EQ(readOf("tp01"), 0);
    EXPECT_EQ(readOf("TA0P"), 0);
}

TEST(NhietSMC, HighestPlausibleValueRoundedToOneDecimal) {
    struct Case {
        std::vector<float> now;
        std::optional<double> max;
    };
    // Rounding is to the nearest tenth with halves going up, so 45.25 gives 45.3. The limits of
    // the first probe apply again on each reading: 130 is ignored, and if nothing else is left
    // there is no result.
    const Case cases[] = {
        {{45.04f, 45.06f}, 45.1},
        {{45.25f, 20.0f}, 45.3},
        {{130.0f, 130.0f}, std::nullopt},
        {{130.0f, 61.2f}, 61.2},
    };
    for (const auto& c : cases) {
        auto script = std::make_shared<SmcScript>();
        // Both sensors start at 50 to pass the constructor's probe; the values under test are put
        // in afterwards.
        script->keys = {SmcScript::temp(QStringLiteral("TC0P"), 50), SmcScript::temp(QStringLiteral("TC1P"), 50)};
        NhietSMC nhiet(std::make_unique<ScriptedSmc>(script));
        ASSERT_EQ(nhiet.khoaCpu().size(), 2);
        for (std::size_t i = 0; i < c.now.size(); ++i)
            script->keys[i] = SmcScript::temp(script->keys[i].name, c.now[i]);
        EXPECT_EQ(nhiet.max(nhiet.khoaCpu()), c.max) << c.now[0] << " " << c.now[1];
    }
}

TEST(NhietSMC, SensorsThatStopAnsweringDropOut) {
    auto script = std::make_shared<SmcScript>();
    script->keys = {SmcScript::temp(QStringLiteral("TC0P"), 70), SmcScript::temp(QStringLiteral("TC1P"), 50)};
    NhietSMC nhiet(std::make_unique<ScriptedSmc>(script));
    script->find(QStringLiteral("TC0P"))->readFails = true;
    // 50 and not 70: the value seen at construction is not reused once the sensor stops answering.
    EXPECT_EQ(nhiet.max(nhiet.khoaCpu()), 50.0);
    script->find(QStringLiteral("TC1P"))->readFails = true;
    EXPECT_EQ(nhiet.max(nhiet.khoaCpu()), std::nullopt);
}

// Only Tg0D is kept, because its type and size are usable and just the reading fails. The others
// could not give a value later: one has no information, one has a type that is not decoded, and
// one reports size 0.
TEST(NhietSMC, SensorThatCannotBeReadAtStartIsKeptUntilItAnswers) {
    auto script = std::make_shared<SmcScript>();
    script->keys = {SmcScript::temp(QStringLiteral("TC0P"), 50), SmcScript::temp(QStringLiteral("Tg0D"), 40),
                    SmcScript::temp(QStringLiteral("Tg1D"), 40),
                    SmcScript::raw(QStringLiteral("Tg2D"), "ioft", "\1\2\3\4"),
                    SmcScript::temp(QStringLiteral("Tg3D"), 40)};
    script->find(QStringLiteral("Tg0D"))->readFails = true;  // asleep
    script->find(QStringLiteral("Tg1D"))->infoFails = true;  // not there
    script->find(QStringLiteral("Tg2D"))->readFails = true;  // a type this reader never decodes
    script->find(QStringLiteral("Tg3D"))->size = 0;
    script->find(QStringLiteral("Tg3D"))->readFails = true;
    NhietSMC nhiet(std::make_unique<ScriptedSmc>(script));
    EXPECT_EQ(nhiet.khoaGpu(), QStringList({"Tg0D"}));
    EXPECT_EQ(nhiet.max(nhiet.khoaGpu()), std::nullopt);
    script->find(QStringLiteral("Tg0D"))->readFails = false;
    EXPECT_EQ(nhiet.max(nhiet.khoaGpu()), 40.0);
}

}  // namespace
