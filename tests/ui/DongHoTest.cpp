/*
 * Checks the ring gauge and the bar gauge in two layers. Their static functions for text, colour
 * and fill are compared with tables of readings, then the widgets are rendered in both colour
 * schemes and single pixels are sampled. A reading that is not finite is expected to give the same
 * result as an absent one. The language setting is shared by the whole process, so the ring tests
 * that change it put it back to auto at their end. The animation test shows its widget and runs
 * the event loop until the fill arrives.
 */
#include "ui/GiaoDien.h"
#include "ui/ThanhDo.h"
#include "ui/VongDo.h"

#include "KitThu.h"
#include "core/NgonNgu.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

namespace {

constexpr double vc = std::numeric_limits<double>::infinity();
const std::optional<double> khong;

// A point on the ring's centre line, at an angle counter-clockwise from three o'clock.
QPointF trenVong(const VongDo& v, double doGoc) {
    // Half the frame's width serves as the radius, so khungVong() has to be the square around the
    // centre line. The y term is negated because Qt's y axis points down: 90° must land above the
    // centre.
    const QRectF o = v.khungVong();
    const double r = o.width() / 2, a = doGoc * M_PI / 180;
    return o.center() + QPointF(r * std::cos(a), -r * std::sin(a));
}

bool laRanh(const QColor& c, const GiaoDien::Kinh& k) {
    return gan(c, k.ranh, 8);
}

}  // namespace

// The colour follows the raw reading, not the rounded text: 59.6 prints as 60 but still has the
// colour used below 60, and 79.5 prints as 80 without turning hong.
TEST(VongDo, NumberUnitColourAndLoadLine) {
    // Halves round away from zero, so 42.5 gives 43 and -0.5 gives -1. 1e19 is finite but too
    // large for a 64-bit integer, and counts as absent.
    const struct {
        std::optional<double> doC;
        const char* so;
        QColor donVi;
        // Share of a whole circle, where 100 degrees fill three quarters: 50 gives 0.75 × 0.5 =
        // 0.375. Readings below 0 and above 100 are clamped.
        double phan;
    } cacCa[] = {
        {khong, "--", GiaoDien::timNhat, 0},          {0.0, "0", QColor(129, 140, 248), 0},
        {-3.2, "-3", QColor(129, 140, 248), 0},       {50.0, "50", QColor(129, 140, 248), 0.375},
        {59.6, "60", QColor(129, 140, 248), 0.447},   {60.0, "60", GiaoDien::timSang, 0.45},
        {79.5, "80", GiaoDien::timSang, 0.59625},     {80.0, "80", GiaoDien::hong, 0.6},
        {100.0, "100", GiaoDien::hong, 0.75},         {150.0, "150", GiaoDien::hong, 0.75},
        {42.5, "43", QColor(129, 140, 248), 0.31875}, {-0.5, "-1", QColor(129, 140, 248), 0},
        {std::nan(""), "--", GiaoDien::timNhat, 0},   {vc, "--", GiaoDien::timNhat, 0},
        {1e19, "--", GiaoDien::timNhat, 0},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.so);
        EXPECT_EQ(VongDo::chuSo(c.doC), QString::fromUtf8(c.so));
        EXPECT_EQ(VongDo::mauDonVi(c.doC), c.donVi);
        EXPECT_NEAR(VongDo::phanDay(c.doC), c.phan, 1e-12);
    }
    // The label is built in the language set at the time of the call, so each expectation needs
    // its own setting first.
    NgonNgu::datCaiDat(QStringLiteral("en"));
    EXPECT_EQ(VongDo::dongTai(7.5), QStringLiteral("8% load"));
    EXPECT_EQ(VongDo::dongTai(khong), QStringLiteral(" "));
    EXPECT_EQ(VongDo::dongTai(-vc), QStringLiteral(" "));
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    EXPECT_EQ(VongDo::dongTai(7.5), QStringLiteral("8% tải"));
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

// The arc starts at 225° and has 270° to run. A reading of 50 covers 135° and ends at 90°, while
// 120 is clamped to 100 and ends at -45°, just past the last probe at -40°.
TEST(VongDo, TheFillSweepsFromTheLowerLeftClockwise) {
    const struct {
        const char* ten;
        std::optional<double> doC;
        bool chinTrai, muoiHai, baGio;  // filled at 9, 12 and 3 o'clock
    } cacCa[] = {
        {"trong", khong, false, false, false},
        {"50", 50.0, true, false, false},
        {"120", 120.0, true, true, true},
    };
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        NgonNgu::datCaiDat(cs == CheDo::sang ? QStringLiteral("vi") : QStringLiteral("en"));
        for (const auto& c : cacCa) {
            SCOPED_TRACE(std::string(c.ten) + (cs == CheDo::sang ? " sang" : " toi"));
            VongDo v(QStringLiteral("CPU"), QStringLiteral("Intel Core i7-12700H"), c.doC, 37.5, 92);
            kitthu::datTuNhien(v);
            const QImage anh = veThu(v, cs, QStringLiteral("vong-do-") + c.ten);
            // The stroke is 0.093 of the 92 wide ring: 92 × 0.093 = 8.556.
            EXPECT_NEAR(v.netVe(), 8.556, 1e-9);
            EXPECT_EQ(v.khungVong().size(), QSizeF(92, 92));
            const auto kiem = [&](double goc, bool day) {
                const QPointF p = trenVong(v, goc);
                const QColor m = diem(anh, p.x(), p.y());
                // The track colour is translucent in both palettes, so a filled point must be
                // fully opaque as well as different from the track.
                EXPECT_EQ(m.alpha() == 255 && !laRanh(m, k), day)
                    << goc << " " << m.name(QColor::HexArgb).toStdString();
                if (!day) {
                    EXPECT_TRUE(laRanh(m, k)) << goc;
                }
            };
            kiem(225 - 5, c.doC.has_value());  // just past the start
            kiem(180, c.chinTrai);
            kiem(135, c.chinTrai);  // 50 °C ends at twelve o'clock
            kiem(90 + 10, c.chinTrai);
            kiem(90 - 10, c.muoiHai);
            kiem(0, c.baGio);
            kiem(-40, c.baGio);
            // The gap at the bottom is empty.
            const QPointF day = trenVong(v, 270);
            EXPECT_EQ(diem(anh, day.x(), day.y()).alpha(), 0);
            // Only the full arc paints both three and nine o'clock, so only this case can compare
            // the two sides of the gradient.
            if (c.doC == 120.0) {
                // The gradient turned with the arc: g1's side at the right, g3's at the left.
                const QPointF phai = trenVong(v, 0), trai = trenVong(v, 180);
                EXPECT_LT(diem(anh, phai.x(), phai.y()).red(), diem(anh, trai.x(), trai.y()).red());
            }
        }
    }
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(VongDo, OnlyTheFillIsAnimated) {
    VongDo v(QStringLiteral("GPU"), QString(), 20.0, khong, 92);
    // Hidden, the fill takes its new place at once.
    v.setDoC(40.0);
    EXPECT_NEAR(v.phanDangVe(), 0.3, 1e-12);
    v.setDoC(20.0);
    v.show();
    EXPECT_NEAR(v.phanDangVe(), 0.15, 1e-12);
    v.setDoC(80.0);
    // On a visible widget the setter only starts the move; read straight after the call, the drawn
    // share is still short of 0.6.
    EXPECT_LT(v.phanDangVe(), 0.6);
    ASSERT_TRUE(testsupport::spinUntil([&] { return std::abs(v.phanDangVe() - VongDo::phanDay(80.0)) < 1e-9; }));
    // Absent counts as 0 for the animation's target.
    v.setDoC(khong);
    ASSERT_TRUE(testsupport::spinUntil([&] { return std::abs(v.phanDangVe()) < 1e-9; }));
    v.setDoC(0.0);  // 0 and absent are the same target: nothing to animate
    EXPECT_NEAR(v.phanDangVe(), 0, 1e-9);
}

// The fill is used / total × W, held between 8 and W: 0.01 of 16 would be 0.19 wide and becomes 8,
// and 20 of 16 stops at W. A total of zero or less still appears in the text but gives no fill.
TEST(ThanhDo, ValueTextAndFillWidths) {
    const qreal W = 300;
    const struct {
        std::optional<double> dung, tong;
        const char* chu;
        std::optional<qreal> day;
    } cacCa[] = {
        {5.3, khong, "5.3 GB", std::nullopt},
        {5.3, 16.0, "5.3 / 16 GB", 0.33125 * W},
        {20.0, 16.0, "20.0 / 16 GB", W},
        {0.01, 16.0, "0.0 / 16 GB", 8},
        {0.5, 0.0, "0.5 / 0 GB", std::nullopt},
        {0.5, -4.0, "0.5 / -4 GB", std::nullopt},
        {khong, 16.0, "--", std::nullopt},
        {std::nan(""), 16.0, "--", std::nullopt},
        {3.0, vc, "3.0 GB", std::nullopt},
        // printf's rounding of the exact value: halves to even, 0.25 and 0.35 as stored.
        {0.25, 16.5, "0.2 / 16 GB", 8},
        {0.35, 17.5, "0.3 / 18 GB", 8},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.chu);
        EXPECT_EQ(ThanhDo::chuGiaTri(c.dung, c.tong), QString::fromUtf8(c.chu));
        const auto day = ThanhDo::rongDay(c.dung, c.tong, W);
        // This has to stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(day.has_value(), c.day.has_value());
        if (day) {
            EXPECT_NEAR(*day, *c.day, 1e-9);
        }
    }
}

TEST(ThanhDo, DrawsTheTrackAndTheFillToItsWidth) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        ThanhDo t(QStringLiteral("RAM"), 5.3, 16.0);
        t.resize(300, t.sizeHint().height());
        const QImage anh = veThu(t, cs, "thanh-do");
        const QRectF r = t.khungRanh();
        EXPECT_EQ(r.height(), 8);
        EXPECT_EQ(r.width(), 300);
        const qreal y = r.center().y();
        // The fill ends at 99.375, so the probes at 5 before and 3 after it fall on either side of
        // the edge.
        const qreal cuoi = 0.33125 * 300;
        EXPECT_EQ(diem(anh, 4, y).alpha(), 255);
        EXPECT_TRUE(gan(diem(anh, 4, y), GiaoDien::g1, 30));
        EXPECT_EQ(diem(anh, cuoi - 5, y).alpha(), 255);
        EXPECT_TRUE(gan(diem(anh, cuoi - 5, y), GiaoDien::g3, 40));  // the fill's own gradient ends at g3
        EXPECT_TRUE(gan(diem(anh, cuoi + 3, y), k.ranh, 8));
        EXPECT_TRUE(gan(diem(anh, 296, y), k.ranh, 8));
        // The bar is 8 high, so its rounded ends have a radius of 4 and leave the corner
        // unpainted.
        EXPECT_EQ(diem(anh, 0.2, r.top() + 0.2).alpha(), 0);  // capsule ends

        ThanhDo rong(QStringLiteral("GPU"), khong, 16.0);
        rong.resize(300, rong.sizeHint().height());
        const QImage anh2 = veThu(rong, cs, "thanh-do-trong");
        EXPECT_TRUE(gan(diem(anh2, 4, y), k.ranh, 8));
    }
}
