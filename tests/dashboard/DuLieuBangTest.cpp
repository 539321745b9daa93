// The demonstration snapshot: the same full board on every call.
#include "dashboard/model/DuLieuBang.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DuLieuBangMau, FixedHistoryFromTheGenerator) {
    const DuLieuBang b = DuLieuBang::mau();
    // Fatal, since index 179 is read below.
    ASSERT_EQ(b.lichSu.size(), 180);
    // Exact values at both ends of the series pin the generator: a change in its start value,
    // formula or order of draws would show here.
    EXPECT_DOUBLE_EQ(*b.lichSu[0].cpu, 56.47963680047542);
    EXPECT_DOUBLE_EQ(*b.lichSu[0].gpu, 72.44021747739647);
    EXPECT_DOUBLE_EQ(*b.lichSu[1].cpu, 58.290670252137865);
    EXPECT_DOUBLE_EQ(*b.lichSu[1].gpu, 70.62504856415424);
    EXPECT_DOUBLE_EQ(*b.lichSu[179].cpu, 59.045411053726404);
    EXPECT_DOUBLE_EQ(*b.lichSu[179].gpu, 59.781917892818555);
    // The comparison dereferences both readings, so it relies on the demo history having no gaps.
    // The extremes check the middle of the series, which the single values above do not reach.
    const auto [cMin, cMax] = std::minmax_element(b.lichSu.begin(), b.lichSu.end(),
                                                  [](const CapNhiet& a, const CapNhiet& c) { return *a.cpu < *c.cpu; });
    const auto [gMin, gMax] = std::minmax_element(b.lichSu.begin(), b.lichSu.end(),
                                                  [](const CapNhiet& a, const CapNhiet& c) { return *a.gpu < *c.gpu; });
    EXPECT_NEAR(*cMin->cpu, 47.19, 0.01);
    EXPECT_NEAR(*cMax->cpu, 65.98, 0.01);
    EXPECT_NEAR(*gMin->gpu, 53.56, 0.01);
    EXPECT_NEAR(*gMax->gpu, 73.82, 0.01);
}

TEST(DuLieuBangMau, SameEveryCallTimesFollowTheClock) {
    const DuLieuBang a = DuLieuBang::mau();
    const DuLieuBang b = DuLieuBang::mau();
    EXPECT_EQ(a.lichSu, b.lichSu);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.gameTen, QStringLiteral("Genshin Impact"));
    EXPECT_EQ(a.nhacTen, b.nhacTen);
    EXPECT_EQ(a.nhacCaSi, b.nhacCaSi);
    EXPECT_DOUBLE_EQ(*a.mangVao, 3.4 * 1048576);
    EXPECT_DOUBLE_EQ(*a.mangRa, 220.0 * 1024);
    // The start is measured back from the snapshot's own time, so the difference is exact and the
    // board reads 1:23:00. The snapshot's time itself follows the clock and gets five seconds of
    // slack.
    EXPECT_EQ(a.gameBatDau->msecsTo(a.bayGio), 4980 * 1000);
    EXPECT_LE(qAbs(a.bayGio.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(a.d->cpuTen, QStringLiteral("Apple M4 Max"));
    // These two stay absent on purpose of the demo board: its tiles must cope without them.
    EXPECT_FALSE(a.d->vramTong.has_value());
    EXPECT_FALSE(a.d->fps.has_value());
    EXPECT_DOUBLE_EQ(*a.d->gpuTai, 97.0);
}
