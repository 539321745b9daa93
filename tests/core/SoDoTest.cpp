/*
 * Checks how a set of optional readings becomes a one-line summary and a JSON object. Each test
 * fills the fields directly and calls tomTat() or json(). A reading that is absent or not finite
 * counts as missing in both, and neither output may depend on the locale.
 */
#include "core/SoDo.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLocale>

#include <clocale>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kVoCuc = std::numeric_limits<double>::infinity();

}  // namespace

// Temperatures, loads and the RAM total are rounded to whole numbers, halves away from zero, while
// used RAM keeps one decimal: 15.5 gives "16" and 9.0 stays "9.0". -0.4 shows as 0 without a sign.
// A missing load leaves its blank behind, hence the double spaces.
TEST(SoDo, SummaryLine) {
    struct Ca {
        std::optional<double> cpuDo, cpuTai, gpuDo, gpuTai, ram, ramTong;
        QString tomTat;
    };
    const std::nullopt_t x = std::nullopt;
    const Ca cases[] = {
        {45.5, 12.4, 38.0, 7, 9.5, 16.0, "CPU 46°C 12% · GPU 38°C 7% · RAM 9.5/16 GB"},
        {61.2, x, x, x, 22.6, 36.0, "CPU 61°C  · GPU –  · RAM 22.6/36 GB"},
        {x, x, x, x, x, x, "CPU –  · GPU –  · RAM –/– GB"},
        {44.49, 0.5, -0.4, 99.5, 9.0, 15.5, "CPU 44°C 1% · GPU 0°C 100% · RAM 9.0/16 GB"},
        {-2.5, 0.0, 100.0, 33.3333, 0.04, 0.4, "CPU -3°C 0% · GPU 100°C 33% · RAM 0.0/0 GB"},
        // Numbers that are not finite are shown as missing.
        {kNaN, kVoCuc, -kVoCuc, kNaN, kNaN, kVoCuc, "CPU –  · GPU –  · RAM –/– GB"},
    };
    for (const Ca& c : cases) {
        SoDo s;
        s.cpuDo = c.cpuDo;
        s.cpuTai = c.cpuTai;
        s.gpuDo = c.gpuDo;
        s.gpuTai = c.gpuTai;
        s.ram = c.ram;
        s.ramTong = c.ramTong;
        EXPECT_EQ(s.tomTat(), c.tomTat);
    }
}

TEST(SoDo, JsonHasAllTwelveKeysWithNullForMissing) {
    SoDo trong;
    trong.cpuTen = "Ryzen 7";
    trong.luc = "2026-03-01T19:30:00Z";
    const QJsonObject o = trong.json();
    // QJsonObject returns its keys sorted, so this list is alphabetical.
    EXPECT_EQ(o.keys(), (QStringList{"cpuDo", "cpuTai", "cpuTen", "fps", "gpuDo", "gpuTai", "gpuTen", "luc", "ram",
                                     "ramTong", "vram", "vramTong"}));
    // An absent key reads as undefined, for which isNull() is false, so this also proves that the
    // key is there.
    for (const char* k : {"cpuDo", "cpuTai", "gpuDo", "gpuTai", "vram", "vramTong", "ram", "ramTong", "fps"})
        EXPECT_TRUE(o.value(k).isNull()) << k;
    EXPECT_EQ(o.value("cpuTen"), "Ryzen 7");
    EXPECT_EQ(o.value("gpuTen"), "");
    EXPECT_EQ(o.value("luc"), "2026-03-01T19:30:00Z");

    SoDo day = trong;
    day.cpuDo = 45.5;
    day.cpuTai = 12.4;
    day.gpuDo = kNaN;
    day.gpuTai = 7.25;
    day.vram = 1.5;
    day.vramTong = kVoCuc;
    day.ram = 9.5;
    day.ramTong = 16.0;
    const QJsonObject d = day.json();
    // JSON carries the reading unrounded, where the summary would show 46.
    EXPECT_EQ(d.value("cpuDo"), 45.5);
    EXPECT_EQ(d.value("cpuTai"), 12.4);
    EXPECT_TRUE(d.value("gpuDo").isNull());
    EXPECT_EQ(d.value("gpuTai"), 7.25);
    EXPECT_EQ(d.value("vram"), 1.5);
    EXPECT_TRUE(d.value("vramTong").isNull());
    EXPECT_EQ(d.value("ram"), 9.5);
    EXPECT_EQ(d.value("ramTong"), 16.0);
    EXPECT_TRUE(d.value("fps").isNull());
}

TEST(SoDo, NumbersIgnoreTheProcessLocale) {
    const testsupport::CommaLocale dauPhay;
    // Without a working comma locale the checks below would pass without proving anything.
    ASSERT_TRUE(dauPhay.active());
    const QLocale cu;
    // The C locale and Qt's default locale are separate settings, so both are switched to a
    // decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SoDo s;
    s.cpuDo = 45.5;
    s.ram = 9.5;
    s.ramTong = 16.0;
    EXPECT_EQ(s.tomTat(), "CPU 46°C  · GPU –  · RAM 9.5/16 GB");
    const QByteArray chu = QJsonDocument(s.json()).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(chu.contains("\"ram\":9.5")) << chu.constData();
    EXPECT_TRUE(chu.contains("\"cpuDo\":45.5")) << chu.constData();
    QLocale::setDefault(cu);
}
