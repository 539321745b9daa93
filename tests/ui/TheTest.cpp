/*
 * Builds cards around blocks of known size, lays them out at their natural size or a given width,
 * and checks both the child rectangles, mapped into the card, and the colours at chosen points.
 * Layout has to come before drawing and measuring, because the expected positions are computed
 * from the final size. Translucent layers are compared with the same blend computed from the
 * palette.
 */
#include "ui/ChuVe.h"
#include "ui/KyHieuVe.h"
#include "ui/The.h"
#include "ui/TheCaiDat.h"

#include "KitThu.h"
#include "core/NgonNgu.h"

#include <gtest/gtest.h>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

namespace {

// A fixed size keeps a layout from stretching or squeezing the block, so a card's expected size
// and gaps follow from plain arithmetic.
QWidget* khoi(int w, int h) {
    auto* k = new QWidget;
    k->setFixedSize(w, h);
    return k;
}

}  // namespace

TEST(The, FillsPadsAndBordersInsideItsEdge) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        SCOPED_TRACE(cs == CheDo::sang ? "sang" : "toi");
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        The the(khoi(100, 40), false, 10);
        kitthu::datTuNhien(the);
        const QImage anh = veThu(the, cs, "the");
        // The content plus the padding of 10 on both sides: 100 + 20 by 40 + 20. The border adds
        // nothing, as it is drawn within that area.
        EXPECT_EQ(the.size(), QSize(120, 60));
        EXPECT_EQ(kitthu::khungTrong(the.noi(), &the), QRect(10, 10, 100, 40));
        EXPECT_TRUE(gan(diem(anh, 60, 30), k.the));
        // The border lies inside the edge, over the fill.
        EXPECT_TRUE(gan(diem(anh, 60, 0.25), kitthu::phu(k.vien, k.the), 6));
        // Just below the border the plain fill is back, which limits how thick the line can be.
        EXPECT_TRUE(gan(diem(anh, 60, 1.5), k.the));
        // Radius 12: the corner's own pixel is outside the shape, a point past the curve's start is on it.
        EXPECT_EQ(diem(anh, 1, 1).alpha(), 0);
        // The corner's arc is centred on (12, 12). This point is about 12.7 from it, just outside
        // the radius, while (5, 5) below is about 9.9 away and so filled.
        EXPECT_EQ(diem(anh, 3, 3).alpha(), 0);
        EXPECT_GT(diem(anh, 0.25, 12).alpha(), 0);
        EXPECT_TRUE(gan(diem(anh, 5, 5), k.the, 6));
    }
}

TEST(The, HighlightedIsTintedVioletWithTheSameBorder) {
    const struct {
        CheDo cs;
        // The opacity of the tint depends on the palette: 0.12 in light, 0.28 in dark.
        qreal doMo;
    } cacCa[] = {{CheDo::sang, 0.12}, {CheDo::toi, 0.28}};
    for (const auto& c : cacCa) {
        // With padding 8 the card is 76 by 46, which makes (38, 23) its centre and x = 38 the
        // middle of its top border.
        The the(khoi(60, 30), true, 8);
        kitthu::datTuNhien(the);
        const QImage anh = veThu(the, c.cs, "the-nhan");
        QColor tim = GiaoDien::tim;
        tim.setAlphaF(float(c.doMo));
        EXPECT_TRUE(gan(diem(anh, 38, 23), tim, 8));  // low alpha: premultiplied rounding
        // The border colour is blended over the translucent tint, not over the plain card fill, so
        // the expected value is itself translucent.
        EXPECT_TRUE(gan(diem(anh, 38, 0.25), kitthu::phu(GiaoDien::kinh(c.cs).vien, tim), 6))
            << diem(anh, 38, 0.25).name(QColor::HexArgb).toStdString() << " "
            << kitthu::phu(GiaoDien::kinh(c.cs).vien, tim).name(QColor::HexArgb).toStdString();
    }
}

TEST(TheCaiDat, RowLayoutWithAndWithoutSymbolAndDescription) {
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        // Passing nullopt leaves the symbol colour to the card, which the pixel count below relies
        // on.
        TheCaiDat co(QStringLiteral("Khởi động cùng máy"), QStringLiteral("Biểu tượng nằm sẵn ở thanh menu."),
                     QStringLiteral("power"), std::nullopt, khoi(40, 22));
        kitthu::datRong(co, 420);
        const QImage anh = veThu(co, cs, "the-cai-dat");
        const QRect icon = kitthu::khungTrong(co.icon(), &co);
        const QRect tieuDe = kitthu::khungTrong(co.tieuDe(), &co);
        const QRect phai = kitthu::khungTrong(co.phai(), &co);
        EXPECT_EQ(icon.left(), 16);
        EXPECT_EQ(icon.width(), 26);
        EXPECT_EQ(tieuDe.left(), 16 + 26 + 14);
        // QRect::right() is the last column inside the rectangle, so a margin of 16 in a row of
        // 420 puts it at 403, not 404.
        EXPECT_EQ(phai.right(), 420 - 16 - 1);
        // The columns strictly between the two rectangles, hence the extra 1: title ending at 300
        // and control starting at 337 leave exactly 36.
        EXPECT_GE(phai.left() - tieuDe.right() - 1, 36);
        EXPECT_EQ(kitthu::khungTrong(co.moTa(), &co).top(), tieuDe.bottom() + 1 + 3);
        // Symbol and control stay centred on the row.
        EXPECT_NEAR(icon.center().y(), co.height() / 2.0, 1.5);
        EXPECT_NEAR(phai.center().y(), co.height() / 2.0, 1.5);
        // The default symbol colour is the palette's secondary text.
        int net = 0;
        // Each matching point adds one to the count. The tolerance is wide because thin strokes
        // are mostly smoothed edges, and the total only has to show that the colour is present.
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                net += gan(diem(anh, x, y), GiaoDien::kinh(cs).chuPhu, 40);
        EXPECT_GT(net, 10);
    }

    // An empty description and an empty symbol name hide their widgets, and the title then moves
    // to the left margin with no space kept for the symbol.
    TheCaiDat khong(QStringLiteral("Language"), QString(), QString(), std::nullopt, khoi(60, 26));
    kitthu::datRong(khong, 420);
    veThu(khong, CheDo::toi, "the-cai-dat-tron");
    EXPECT_TRUE(khong.icon()->isHidden());
    EXPECT_TRUE(khong.moTa()->isHidden());
    EXPECT_EQ(kitthu::khungTrong(khong.tieuDe(), &khong).left(), 16);
    EXPECT_NEAR(kitthu::khungTrong(khong.tieuDe(), &khong).center().y(), khong.height() / 2.0, 1.5);

    // A colour given explicitly must replace the default one, so the symbol is now searched for
    // timNhat.
    TheCaiDat mau(QStringLiteral("Cấu hình"), QStringLiteral("x"), QStringLiteral("cpu"), GiaoDien::timNhat);
    kitthu::datRong(mau, 300);
    const QImage anhMau = veThu(mau, CheDo::toi);
    const QRect o = kitthu::khungTrong(mau.icon(), &mau);
    int net = 0;
    for (int y = o.top(); y <= o.bottom(); ++y)
        for (int x = o.left(); x <= o.right(); ++x) net += gan(diem(anhMau, x, y), GiaoDien::timNhat, 40);
    EXPECT_GT(net, 10);
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(TheCaiDat, LongDescriptionWrapsAndGrowsTheRow) {
    const QString dai = QStringLiteral(
        "Đọc chip, RAM, ổ, màn của Mac này rồi điền vào trang Rigset trên velmora (chỉ điền ô trống).\n"
        "Đã gửi lúc 10:42");
    // The two rows differ only in their description and get the same width, so a difference in
    // height can only come from the text.
    TheCaiDat ngan(QStringLiteral("Cấu hình máy"), QStringLiteral("Một dòng"), QStringLiteral("cpu"), std::nullopt,
                   khoi(90, 34));
    TheCaiDat dayDu(QStringLiteral("Cấu hình máy"), dai, QStringLiteral("cpu"), std::nullopt, khoi(90, 34));
    kitthu::datRong(ngan, 380);
    kitthu::datRong(dayDu, 380);
    veThu(ngan, CheDo::sang, "the-cai-dat-ngan");
    veThu(dayDu, CheDo::sang, "the-cai-dat-dai");
    // The one-line description serves as the unit of line height, which keeps the test free of
    // font-dependent pixel numbers.
    const int dong = kitthu::khungTrong(ngan.moTa(), &ngan).height();
    // The long text takes at least three lines (two from wrapping, one from the line break).
    EXPECT_GE(dayDu.moTa()->height(), 3 * dong - 1);
    EXPECT_GT(dayDu.height(), ngan.height() + dong);
    const QRect phai = kitthu::khungTrong(dayDu.phai(), &dayDu);
    EXPECT_NEAR(phai.center().y(), dayDu.height() / 2.0, 1.5);
    // The gap to the control also holds for wrapped text, which must break before it instead of
    // running underneath.
    EXPECT_GE(phai.left() - kitthu::khungTrong(dayDu.moTa(), &dayDu).right() - 1, 36);
}

// At scale 1 the same points carry the same colours as at scale 2.
TEST(The, LooksTheSameAtScaleOne) {
    const GiaoDien::Kinh& k = GiaoDien::kinhToi;
    The the(khoi(100, 40), true, 10);
    kitthu::datTuNhien(the);
    // The last argument is the scale; at 1 one image pixel covers one unit of the widget, so the
    // image measures exactly 120 by 60.
    const QImage anh = veThu(the, CheDo::toi, "the-1x", 1);
    EXPECT_EQ(anh.size(), QSize(120, 60));
    QColor tim = GiaoDien::tim;
    tim.setAlphaF(0.28f);
    EXPECT_TRUE(gan(diem(anh, 60, 30), tim, 8));
    // Here the whole first pixel row stands for the border, so y = 0 is sampled instead of 0.25.
    EXPECT_TRUE(gan(diem(anh, 60, 0), kitthu::phu(k.vien, tim), 8));
    EXPECT_EQ(diem(anh, 0, 0).alpha(), 0);
    EXPECT_EQ(diem(anh, 2, 2).alpha(), 0);
}
