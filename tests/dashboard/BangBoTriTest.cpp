// The board's layout rectangles and the small text helpers the tiles use.
#include "dashboard/BangPhuView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using O = BangPhuView::O;

// Compares the four numbers of two rectangles one by one, so a failure names the side that moved.
// The tolerance of 1e-4 is there because the expected values below are written with at most six
// decimals.
void gan(const QRectF& a, const QRectF& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-4);
    EXPECT_NEAR(a.y(), b.y(), 1e-4);
    EXPECT_NEAR(a.width(), b.width(), 1e-4);
    EXPECT_NEAR(a.height(), b.height(), 1e-4);
}

}  // namespace

// One worked layout for each arrangement, with the tiles in the order boTri returns them. For 1920
// × 1080 the margin is 27: the top row shares 1920 - 3 × 27 = 1839 between two tiles of 919.5, and
// the next row starts at 27 + 205.2 + 27 = 259.2.
TEST(BangBoTri, WorkedExamples) {
    struct Truong {
        QSizeF co;
        QList<std::pair<O, QRectF>> o;
    };
    const QList<Truong> cacCa{
        {{1920, 1080},
         {{O::gio, {27, 27, 919.5, 205.2}},
          {O::game, {973.5, 27, 919.5, 205.2}},
          {O::gpu, {27, 259.2, 584.516129, 482.22}},
          {O::cpu, {638.516129, 259.2, 584.516129, 482.22}},
          {O::boNho, {1250.032258, 259.2, 642.967742, 482.22}},
          {O::bieuDo, {27, 768.42, 1866, 284.58}}}},
        {{2560, 720},
         {{O::gio, {18, 18, 523.931624, 684}},
          {O::gpu, {559.931624, 18, 419.145299, 684}},
          {O::cpu, {997.076923, 18, 419.145299, 684}},
          {O::boNho, {1434.222222, 18, 565.846154, 684}},
          {O::game, {2018.068376, 18, 523.931624, 684}}}},
        {{1080, 1920},
         {{O::gio, {27, 27, 1026, 228.54}},
          {O::gpu, {27, 282.54, 499.5, 509.82}},
          {O::cpu, {553.5, 282.54, 499.5, 509.82}},
          {O::boNho, {27, 819.36, 1026, 386.76}},
          {O::game, {27, 1233.12, 1026, 263.7}},
          {O::bieuDo, {27, 1523.82, 1026, 369.18}}}},
    };
    for (const Truong& t : cacCa) {
        SCOPED_TRACE(t.co.width());
        const QList<BangPhuView::O_> ds = BangPhuView::boTri(t.co);
        // A fatal check, because the loop below indexes both lists by the same i.
        ASSERT_EQ(ds.size(), t.o.size());
        for (qsizetype i = 0; i < ds.size(); ++i) {
            EXPECT_EQ(ds[i].loai, t.o[i].first) << i;
            gan(ds[i].r, t.o[i].second);
        }
    }
    // The wide row ends exactly p before the right edge.
    EXPECT_NEAR(BangPhuView::boTri({2560, 720}).last().r.right(), 2560 - 18, 1e-9);
    // The margin here is 15, so the first tile is 489.5 × 114 at (15, 15). Its content is inset by
    // 13.5 at the sides and 10.5 at top and bottom, which leaves 462.5 × 93.
    const QList<BangPhuView::O_> vua = BangPhuView::boTri({1024, 600});
    gan(BangPhuView::noiDung(vua.first().r, BangPhuView::dem({1024, 600})), {28.5, 25.5, 462.5, 93});
}

TEST(BangBoTri, ChoiceBySizeAndProportion) {
    using B = BangPhuView::BoTri;
    // One side under 50 is enough to get no tiles, however long the other is; exactly 50 × 50
    // gives a full board.
    EXPECT_TRUE(BangPhuView::boTri({49.9, 200}).isEmpty());
    EXPECT_TRUE(BangPhuView::boTri({200, 49.9}).isEmpty());
    EXPECT_TRUE(BangPhuView::boTri({0, 0}).isEmpty());
    EXPECT_EQ(BangPhuView::boTri({50, 50}).size(), 6);
    EXPECT_EQ(BangPhuView::chonBoTri({50, 50}), B::cao);
    // The proportion is width over height and both limits are inclusive: 2.6 already gives the
    // single row, 1.15 the middle layout, and 1.1499 falls to the tall one.
    EXPECT_EQ(BangPhuView::chonBoTri({260, 100}), B::rong);
    EXPECT_EQ(BangPhuView::chonBoTri({115, 100}), B::vua);
    EXPECT_EQ(BangPhuView::chonBoTri({114.99, 100}), B::cao);
    EXPECT_EQ(BangPhuView::boTri({260, 100}).size(), 5);
    // 2.5% of the shorter side would be 2.5 here, but the margin does not go below 8; at 1080 the
    // percentage gives 27.
    EXPECT_DOUBLE_EQ(BangPhuView::dem({200, 100}), 8);
    EXPECT_DOUBLE_EQ(BangPhuView::dem({1920, 1080}), 27);
}

TEST(BangChu, RingSubtitle) {
    // The subtitle runs from the marker to the end of the name. "RX7600", written without a space,
    // matches no marker, so that name comes back whole, and an empty name stays empty.
    const QList<std::pair<QString, QString>> cacCa{
        {"NVIDIA GeForce RTX 4090", "RTX 4090"},
        {"AMD Radeon RX 7900 XTX", "RX 7900 XTX"},
        {"Apple M4 Max GPU", "M4 Max GPU"},
        {"Apple M4 Max", "M4 Max"},
        {"GTX 1080 / RTX 2060", "RTX 2060"},  // markers are tried in order, not by position
        {"Intel Arc A770", "Arc A770"},
        {"AMD Radeon RX7600", "AMD Radeon RX7600"},
        {"", ""},
    };
    for (const auto& [ten, phu] : cacCa) EXPECT_EQ(BangPhuView::phuDe(ten), phu) << ten.toStdString();
}

TEST(BangChu, RatesAndPlayTime) {
    // The unit is chosen from the raw rate before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in KB and reads 1024. Missing, NaN and infinite rates all become
    // dashes.
    const QList<std::pair<std::optional<double>, QString>> tocDo{
        {std::nullopt, "--"},
        {0.0, "0 KB/s"},
        {225280.0, "220 KB/s"},
        {1048575.0, "1024 KB/s"},
        {1048576.0, "1.0 MB/s"},
        {3565158.4, "3.4 MB/s"},
        // printf's halves go to the even neighbour.
        {512.0, "0 KB/s"},
        {1536.0, "2 KB/s"},
        {2560.0, "2 KB/s"},
        {1310720.0, "1.2 MB/s"},
        {std::nan(""), "--"},
        {INFINITY, "--"},
        {-INFINITY, "--"},
    };
    for (const auto& [r, chu] : tocDo) EXPECT_EQ(BangPhuView::tocDo(r), chu);
    // The hours field appears from 3600 seconds on and does not roll over into days: 90061 = 25 ×
    // 3600 + 60 + 1 reads 25:01:01.
    const QList<std::pair<qint64, QString>> thoiGian{
        {0, "0:00"},       {59, "0:59"},      {61, "1:01"},        {3599, "59:59"},
        {3600, "1:00:00"}, {4980, "1:23:00"}, {90061, "25:01:01"},
    };
    for (const auto& [n, chu] : thoiGian) EXPECT_EQ(BangPhuView::thoiGian(n), chu) << n;
}
