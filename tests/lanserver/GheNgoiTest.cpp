// The places the serving threads share: the cap holds while every thread takes and gives back at
// once, and the connection that gives way is the oldest still reading, whichever hand has it.
#include "lanserver/GheNgoi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(GheNgoi, NeverAboveTheCapAndOnlyACloseFromAFullHouseLetsTheWaitingIn) {
    GheNgoi ngoi(2, 1);
    EXPECT_TRUE(ngoi.vao());
    EXPECT_TRUE(ngoi.vao());
    EXPECT_FALSE(ngoi.vao());
    EXPECT_TRUE(ngoi.ra());   // from a full house
    EXPECT_FALSE(ngoi.ra());  // one of two: nobody can be waiting
    EXPECT_TRUE(ngoi.vao());

    // Four threads take and give back at once: never more than the cap, and every place comes back.
    GheNgoi chung(3, 4);
    std::atomic<int> dangCo{0};
    std::atomic<int> cao{0};
    std::vector<std::thread> luong;
    for (int t = 0; t < 4; ++t)
        luong.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                if (!chung.vao()) continue;
                const int n = dangCo.fetch_add(1) + 1;
                int c = cao.load();
                while (n > c && !cao.compare_exchange_weak(c, n)) {
                }
                dangCo.fetch_sub(1);
                chung.ra();
            }
        });
    for (std::thread& l : luong) l.join();
    EXPECT_LE(cao.load(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chung.vao());
    EXPECT_FALSE(chung.vao());
}

TEST(GheNgoi, TheOldestStillReadingGivesWayWhicheverHandHasIt) {
    GheNgoi ngoi(8, 3);
    const struct {
        size_t tay;
        quint64 id;
    } doc[] = {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {1, 5}, {2, 6}};
    for (const auto& d : doc) ngoi.batDoc(d.tay, d.id);
    // Whole requests no longer give way, wherever they are in their hand's list; a number the
    // hand never listed changes nothing.
    ngoi.xongDoc(0, 1);
    ngoi.xongDoc(2, 6);
    ngoi.xongDoc(1, 3);
    const std::pair<quint64, size_t> thuTu[] = {{2, 1}, {3, 2}, {4, 0}, {5, 1}};
    for (const auto& mong : thuTu) {
        const auto chon = ngoi.layCuNhat();
        ASSERT_TRUE(chon);
        EXPECT_EQ(*chon, mong);
    }
    EXPECT_FALSE(ngoi.layCuNhat());
    const quint64 so = ngoi.soMoi();
    EXPECT_EQ(ngoi.soMoi(), so + 1);
}

// The places and the waiting room fit what the limit on open files leaves after the rest of the
// program and the serving threads' own, shared as 512 to 128 (the room a few at least), within
// 512 and 128 and never none.
TEST(GheNgoi, PlacesFitTheLimitOnOpenFiles) {
    const struct {
        long gioiHan;
        int soLuong;
        GheNgoi::SucChua mong;
    } ca[] = {
        {0, 2, {512, 128}},                                                   // no limit known
        {20000, 2, {512, 128}}, {1024, 2, {512, 128}}, {696, 2, {512, 128}},  // the least that holds both in full
        {695, 2, {512, 127}},   {256, 2, {160, 40}},   {256, 1, {164, 40}},
        {64, 2, {4, 4}},                                                 // a room of a few all the same
        {64, 1, {8, 4}},        {76, 2, {16, 4}},      {57, 2, {1, 1}},  // nothing left: one of each all the same
        {16, 2, {1, 1}},
    };
    for (const auto& c : ca) EXPECT_EQ(GheNgoi::theoGioiHan(c.gioiHan, c.soLuong, {512, 128}), c.mong) << c.gioiHan;
    // Wherever the limit leaves the server two descriptors or more, it takes no more than that.
    for (const int soLuong : {1, 2, 4})
        for (long gioiHan = GheNgoi::giuChuongTrinh + GheNgoi::moiLuong * soLuong + 2; gioiHan < 2000; ++gioiHan) {
            const GheNgoi::SucChua suc = GheNgoi::theoGioiHan(gioiHan, soLuong, {512, 128});
            EXPECT_LE(suc.ghe + suc.phong + GheNgoi::giuChuongTrinh + GheNgoi::moiLuong * soLuong, gioiHan)
                << gioiHan << " " << soLuong;
        }
}
