// The pages' small shared views: the page title, the secondary label and the key chip.
#include "pages/Nhan.h"
#include "ui/PhimChip.h"
#include "pages/TieuDeTrang.h"
#include "support/ChupThu.h"
#include "ui/KitThu.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>

using GiaoDien::CheDo;

TEST(TieuDeTrang, TitleIsTwentyTwoSemiboldWithFourBelowEvenWhenEmpty) {
    for (const QString& chu : {QStringLiteral("Chung"), QString()}) {
        TieuDeTrang t(chu);
        kitthu::datRong(t, 400);
        const qreal dong = QFontMetricsF(t.nhan()->fontChu()).height();
        EXPECT_EQ(t.height(), int(std::ceil(dong)) + TieuDeTrang::duoi) << chu.toStdString();
        EXPECT_EQ(t.nhan()->fontChu().pointSizeF(), GiaoDien::font(22).pointSizeF());
        EXPECT_EQ(t.nhan()->fontChu().weight(), QFont::DemiBold);
    }
}

TEST(TieuDeTrang, DrawnInTheSchemesMainTextColour) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        TieuDeTrang t(QStringLiteral("Máy đo — General"));
        kitthu::datTuNhien(t);
        const QImage anh = testsupport::veThu(t, cs, QStringLiteral("tieu-de-trang"));
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(t.rect()), GiaoDien::kinh(cs).chu, 30), 20);
    }
}

TEST(Nhan, WrapsEveryLineAndKeepsLineBreaks) {
    Nhan hai(QStringLiteral("một\nhai"), 12);
    kitthu::datRong(hai, 400);
    const qreal dong = QFontMetricsF(hai.fontChu()).height();
    EXPECT_GE(hai.height(), int(2 * dong));
    EXPECT_LT(hai.height(), int(3 * dong));

    const QString dai = QStringLiteral("Một câu khá dài để thử việc xuống dòng. ").repeated(8);
    Nhan n(dai, 11.5);
    kitthu::datRong(n, 200);
    const int hep = n.height();
    kitthu::datRong(n, 600);
    EXPECT_GT(hep, n.height());
    EXPECT_GE(n.height(), int(2 * QFontMetricsF(n.fontChu()).height()));
}

TEST(Nhan, DimmedIsTheFainterColourOfEachPalette) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const auto& k = GiaoDien::kinh(cs);
        for (const bool mo : {false, true}) {
            Nhan n(QStringLiteral("██████"), 12, mo);
            kitthu::datTuNhien(n);
            const QImage anh = testsupport::veThu(n, cs, mo ? QStringLiteral("nhan-mo") : QStringLiteral("nhan"));
            const QColor mau = mo ? k.chuNhat : k.chuPhu;
            EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(n.rect()), mau, 12), 20) << mo;
        }
    }
    Nhan n(QStringLiteral("x"), 11);
    const auto& k = GiaoDien::kinh(GiaoDien::cheDo(&n));
    EXPECT_EQ(n.mauHienTai(), k.chuPhu);
    n.setMo(true);
    EXPECT_EQ(n.mauHienTai(), k.chuNhat);
}

TEST(PhimChip, HugsItsTextOnACardFillWithAButtonBorder) {
    PhimChip chip(QStringLiteral("⌃⌥R"));
    kitthu::datTuNhien(chip);
    const qreal chu = QFontMetricsF(GiaoDien::font(12, QFont::DemiBold)).horizontalAdvance(chip.chu());
    EXPECT_EQ(chip.height(), 28);
    EXPECT_EQ(chip.width(), int(std::ceil(chu + 2 * 10)));
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const auto& k = GiaoDien::kinh(cs);
        const QImage anh = testsupport::veThu(chip, cs, QStringLiteral("phim-chip"));
        // A point in the side margin (no text) and one on the top border.
        EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, 4, 14), k.the, 4));
        EXPECT_TRUE(
            testsupport::gan(testsupport::diem(anh, chip.width() / 2.0, 0.25), kitthu::phu(k.vienNut, k.the), 8));
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(chip.rect()), k.chu, 30), 5);
    }
}
