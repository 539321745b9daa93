#include "ui/DauLogo.h"
#include "ui/GiaoDien.h"
#include "ui/LogoBrisnel.h"
#include "ui/NenKinh.h"

#include "KitThu.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

namespace {

// The background gradient's colour at a point of a W × H view.
QColor nenTai(const GiaoDien::Kinh& k, qreal W, qreal H, QPointF p) {
    const QPointF s(0.15 * W, 0), e(0.85 * W, H);
    const QPointF d = e - s;
    const qreal t = qBound<qreal>(0, QPointF::dotProduct(p - s, d) / QPointF::dotProduct(d, d), 1);
    const auto tron = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(tron(k.nenTren.red(), k.nenDuoi.red()), tron(k.nenTren.green(), k.nenDuoi.green()),
                  tron(k.nenTren.blue(), k.nenDuoi.blue()));
}

}  // namespace

TEST(NenKinh, GradientAndGlowsSitAtTheirFractions) {
    const struct {
        CheDo cs;
        QColor a, c;
    } cacCa[] = {
        {CheDo::sang, QColor(120, 150, 255, 110), QColor(255, 255, 255, 140)},
        {CheDo::toi, QColor(52, 120, 245, 120), QColor(2, 6, 22, 150)},
    };
    for (const auto& c : cacCa) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(c.cs);
        for (const QSize co : {QSize(400, 300), QSize(640, 360)}) {
            SCOPED_TRACE(co.width());
            NenKinh nen;
            nen.resize(co);
            const QImage anh = veThu(nen, c.cs, QStringLiteral("nen-kinh-") + QString::number(co.width()));
            const qreal W = co.width(), H = co.height();
            EXPECT_TRUE(gan(diem(anh, 0.15 * W, 0), k.nenTren, 3));
            // Each glow's centre shows its full colour over the gradient.
            const QPointF tamA(0.90 * W, 0.02 * H), tamC(0.68 * W, 0.78 * H);
            EXPECT_TRUE(gan(diem(anh, tamA.x(), tamA.y()), kitthu::phu(c.a, nenTai(k, W, H, tamA)), 5));
            // Glow C lies over glow B's fading edge; allow for that.
            EXPECT_TRUE(gan(diem(anh, tamC.x(), tamC.y()), kitthu::phu(c.c, nenTai(k, W, H, tamC)), 12));
            // Glow B: pink in the light scheme, violet in the dark, near the bottom-left corner.
            const QColor b = diem(anh, 0.08 * W, 0.90 * H);
            const QColor goc = nenTai(k, W, H, QPointF(0.08 * W, 0.90 * H));
            QColor mauB = c.cs == CheDo::sang ? GiaoDien::hong : GiaoDien::tim;
            mauB.setAlpha(c.cs == CheDo::sang ? 60 : 80);
            EXPECT_TRUE(gan(b, kitthu::phu(mauB, goc), 5));
            EXPECT_EQ(diem(anh, W - 1, H - 1).alpha(), 255);
        }
    }
}

TEST(LogoBrisnel, GradientThroughTheLogoShape) {
    LogoBrisnel logo(84, GiaoDien::gradientNgang());
    kitthu::datTuNhien(logo);
    EXPECT_EQ(logo.size(), QSize(66, 84));
    EXPECT_NEAR(logo.kich().width(), 84 * 132.0 / 168.0, 1e-9);
    const QImage anh = veThu(logo, CheDo::toi, "logo");
    // The B's spine is opaque and coloured from the gradient's left end; its bowl's hole is clear.
    const QColor xuong = diem(anh, 12, 60);
    EXPECT_EQ(xuong.alpha(), 255);
    EXPECT_TRUE(gan(xuong, GiaoDien::g1, 40));
    EXPECT_EQ(diem(anh, 30, 22).alpha(), 0);
    EXPECT_EQ(diem(anh, 64, 2).alpha(), 0);

    // A logo of another ratio is letter-boxed in the frame, not stretched.
    QImage vuong(100, 100, QImage::Format_ARGB32);
    vuong.fill(Qt::black);
    QImage ra(QSize(132, 168) * 2, QImage::Format_ARGB32_Premultiplied);
    ra.setDevicePixelRatio(2);
    ra.fill(Qt::transparent);
    {
        QPainter p(&ra);
        LogoBrisnel::ve(p, QRectF(0, 0, 132, 168), GiaoDien::gradientNgang(), vuong);
        LogoBrisnel::ve(p, QRectF(0, 0, 132, 168), GiaoDien::gradientNgang(), QImage());
    }
    EXPECT_EQ(diem(ra, 66, 10).alpha(), 0);  // above the square: (168 - 132) / 2 = 18 empty
    EXPECT_EQ(diem(ra, 66, 160).alpha(), 0);
    EXPECT_EQ(diem(ra, 66, 84).alpha(), 255);
    EXPECT_EQ(diem(ra, 1, 84).alpha(), 255);
}

TEST(DauLogo, MeasuresFollowTheLogoHeight) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        DauLogo dau(48);
        kitthu::datTuNhien(dau);
        const QImage anh = veThu(dau, cs, "dau-logo");
        const DauLogo::BoCuc b = dau.boCuc();
        EXPECT_NEAR(b.logo.width(), 37.714, 0.01);
        EXPECT_NEAR(b.logo.height(), 48, 1e-9);
        EXPECT_NEAR(b.vach.left() - b.logo.right(), 11.52, 1e-9);
        EXPECT_NEAR(b.vach.width(), 1.44, 1e-9);
        EXPECT_NEAR(b.vach.height(), 48, 1e-9);
        EXPECT_NEAR(b.dong[0].left() - b.vach.right(), 11.52, 1e-9);
        EXPECT_NEAR(b.dong[1].top() - b.dong[0].bottom(), 4.32, 1e-9);
        EXPECT_NEAR(b.dong[2].top() - b.dong[1].bottom(), 4.32, 1e-9);
        EXPECT_GT(b.dong[1].height(), b.dong[0].height());  // the maker's name is the larger line
        QColor vach = k.chu;
        vach.setAlpha(140);
        EXPECT_TRUE(gan(diem(anh, b.vach.center().x(), b.vach.center().y()), vach, 12));
        // The program's name is filled with the name gradient: its first letters carry the first stop.
        const QColor dau0 = cs == CheDo::sang ? GiaoDien::g1 : QColor(165, 180, 252);
        int gan0 = 0;
        for (qreal y = b.dong[0].top(); y < b.dong[0].bottom(); y += 0.5)
            for (qreal x = b.dong[0].left(); x < b.dong[0].left() + 8; x += 0.5)
                gan0 += diem(anh, x, y).alpha() == 255 && gan(diem(anh, x, y), dau0, 30);
        EXPECT_GT(gan0, 4);
    }
    DauLogo nho(20);
    EXPECT_NEAR(nho.boCuc().vach.width(), 1, 1e-9);
}
