/*
 * Checks the network rates that MangDem works out from byte counts per interface. The tests hand
 * them() counts together with a time, so none has to wait for a clock. A rate needs an earlier
 * count as its base, and an unreadable source leaves the last rates standing.
 */
#include "measure/MangDem.h"

#include "support/FakeNetworkCounters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

TEST(MangDem, RatesAreBytesPerSecondOverTheTimeThatPassed) {
    struct Buoc {
        std::chrono::milliseconds luc;
        std::vector<InterfaceCount> dem;
        std::optional<double> vao;  // expected after this count
        std::optional<double> ra;
    };
    // Differences are taken per interface, then summed: when eth0 falls from 4294967000 to 200 it
    // adds 0, and wlan0 still adds its 200. The lower count is the new base, so 1200 a second
    // later gives 1000.
    const struct {
        const char* ten;
        std::vector<Buoc> buoc;
    } cacCa[] = {
        {"first count gives no rate", {{0ms, {{"eth0", 1000, 500}}, std::nullopt, std::nullopt}}},
        {"one second", {{0ms, {{"eth0", 1000, 500}}, {}, {}}, {1000ms, {{"eth0", 4000, 800}}, 3000, 300}}},
        {"a slow tick is not counted as one second",
         {{0ms, {{"eth0", 0, 0}}, {}, {}}, {2500ms, {{"eth0", 5000, 2500}}, 2000, 1000}}},
        {"interfaces add up",
         {{0ms, {{"eth0", 100, 100}, {"wlan0", 100, 100}}, {}, {}},
          {1000ms, {{"eth0", 300, 100}, {"wlan0", 600, 150}}, 700, 50}}},
        {"a counter that went back gives 0 for its interface only",
         {{0ms, {{"eth0", 4'294'967'000, 900}, {"wlan0", 100, 100}}, {}, {}},
          {1000ms, {{"eth0", 200, 1900}, {"wlan0", 300, 100}}, 200, 1000},
          {2000ms, {{"eth0", 1200, 2900}, {"wlan0", 300, 100}}, 1000, 1000}}},
        {"an interface that appears starts from its own count",
         {{0ms, {{"eth0", 100, 100}}, {}, {}}, {1000ms, {{"eth0", 200, 100}, {"usb0", 9'000'000, 9'000'000}}, 100, 0}}},
        {"an interface that goes away does not pull the others down",
         {{0ms, {{"eth0", 100, 100}, {"wlan0", 5000, 5000}}, {}, {}}, {1000ms, {{"eth0", 400, 100}}, 300, 0}}},
        {"no time passed keeps the earlier base",
         {{0ms, {{"eth0", 0, 0}}, {}, {}},
          {0ms, {{"eth0", 50, 50}}, std::nullopt, std::nullopt},
          {500ms, {{"eth0", 100, 0}}, 200, 0}}},
    };
    for (const auto& c : cacCa) {
        FakeNetworkCounters nguon;
        // Shared by the steps of a row, as one count is the base of the next. A repeated time is
        // the exception: 100 bytes at 500 ms against the base of 0 give 200 a second; against the
        // skipped 50 they would give 100.
        MangDem mang(nguon);
        const MangDem::DongHo::time_point goc{};
        for (const Buoc& b : c.buoc) {
            mang.them(b.dem, goc + b.luc);
            EXPECT_EQ(mang.vao(), b.vao) << c.ten << " at " << b.luc.count() << " ms";
            EXPECT_EQ(mang.ra(), b.ra) << c.ten << " at " << b.luc.count() << " ms";
        }
    }
}

TEST(MangDem, UnreadableListKeepsTheRates) {
    FakeNetworkCounters nguon;
    MangDem mang(nguon);
    const MangDem::DongHo::time_point goc{};
    mang.them({{"eth0", 0, 0}}, goc);
    mang.them({{"eth0", 1000, 1000}}, goc + 1s);
    // Makes the source fail, so doc() has no counts to pass on.
    nguon.counts.reset();
    mang.doc();
    EXPECT_EQ(mang.vao(), 1000);
    EXPECT_EQ(mang.ra(), 1000);
}

}  // namespace
