#include "ui/GiaoDien.h"
#include "ui/NutGat.h"
#include "ui/TieuDeNho.h"

#include "KitThu.h"
#include "core/NgonNgu.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

TEST(NutGat, OnlyTheChosenSegmentIsAChipInTheMainTextColour) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        NgonNgu::datCaiDat(cs == CheDo::sang ? QStringLiteral("vi") : QStringLiteral("en"));
        const QStringList nhan{NgonNgu::chon("Tự động", "Auto"), NgonNgu::chon("Sáng", "Light"),
                               NgonNgu::chon("Tối", "Dark")};
        NutGat gat(nhan, 1);
        kitthu::datTuNhien(gat);
        const QImage anh = veThu(gat, cs, "nut-gat");
        const QFontMetricsF fm(GiaoDien::font(12));
        qreal rong = 6;
        for (const QString& n : nhan) rong += fm.horizontalAdvance(n) + 24;
        EXPECT_NEAR(gat.width(), rong, 1);
        EXPECT_EQ(gat.height(), 32);
        const QRectF b = gat.khungDoan(1);
        EXPECT_EQ(b.top(), 3);
        EXPECT_EQ(b.height(), 26);
        EXPECT_NEAR(b.left(), gat.khungDoan(0).right(), 1e-9);
        // Chip fill over the pill's fill on B, none on A and C.
        EXPECT_TRUE(gan(diem(anh, b.left() + 4, b.center().y()), kitthu::phu(k.chon, k.the), 6));
        const QRectF a = gat.khungDoan(0), c = gat.khungDoan(2);
        EXPECT_TRUE(gan(diem(anh, a.left() + 4, a.center().y()), k.the, 6));
        EXPECT_TRUE(gan(diem(anh, c.left() + 4, c.center().y()), k.the, 6));
        // Radius 9 pill with its border inside the edge.
        EXPECT_EQ(diem(anh, 0.5, 0.5).alpha(), 0);
        EXPECT_TRUE(gan(diem(anh, gat.width() / 2.0, 0.25), kitthu::phu(k.vien, k.the), 6));
        // Label colours: main text only on the chosen one.
        EXPECT_GT(kitthu::soDiemTrong(anh, b, k.chu, 16), 8);
        EXPECT_EQ(kitthu::soDiemTrong(anh, a, k.chu, 16), 0);
        EXPECT_GT(kitthu::soDiemTrong(anh, a, k.chuPhu, 16), 8);
    }
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(NutGat, ClicksWriteTheIndexEvenWhenChosenOrOutOfRange) {
    NutGat gat({"A", "B", "C"}, -1);
    kitthu::datTuNhien(gat);
    gat.show();
    const QImage anh = veThu(gat, CheDo::toi);
    for (int i = 0; i < 3; ++i) {
        const QRectF o = gat.khungDoan(i);
        EXPECT_TRUE(gan(diem(anh, o.left() + 4, o.center().y()), GiaoDien::kinhToi.the, 6));
    }
    QSignalSpy doi(&gat, &NutGat::chonDoi);
    const auto bam = [&](int i) { QTest::mouseClick(&gat, Qt::LeftButton, {}, gat.khungDoan(i).center().toPoint()); };
    bam(2);
    bam(1);
    bam(1);
    ASSERT_EQ(doi.size(), 3);
    EXPECT_EQ(doi[0].at(0).toInt(), 2);
    EXPECT_EQ(doi[1].at(0).toInt(), 1);
    EXPECT_EQ(doi[2].at(0).toInt(), 1);
    EXPECT_EQ(gat.chon(), 1);
    // The owner's own writes are not reported back.
    gat.setChon(0);
    EXPECT_EQ(doi.size(), 3);
}

TEST(NutGat, OnlyAPressAndReleaseOnTheSameSegmentChooses) {
    NutGat gat({"A", "B", "C"}, 0);
    kitthu::datTuNhien(gat);
    gat.show();
    QSignalSpy doi(&gat, &NutGat::chonDoi);
    const auto tam = [&](int i) { return gat.khungDoan(i).center().toPoint(); };
    // A drag from one segment to another, from outside onto one, from one to outside.
    const QPoint ngoai(gat.width() + 20, gat.height() / 2);
    for (const auto& [tu, den] : {std::pair{tam(0), tam(2)}, std::pair{ngoai, tam(1)}, std::pair{tam(1), ngoai}}) {
        QTest::mousePress(&gat, Qt::LeftButton, {}, tu);
        QTest::mouseRelease(&gat, Qt::LeftButton, {}, den);
    }
    EXPECT_EQ(doi.size(), 0);
    EXPECT_EQ(gat.chon(), 0);
    // Within one segment the press may move before the release.
    QTest::mousePress(&gat, Qt::LeftButton, {}, gat.khungDoan(2).topLeft().toPoint() + QPoint(2, 2));
    QTest::mouseRelease(&gat, Qt::LeftButton, {}, tam(2));
    ASSERT_EQ(doi.size(), 1);
    EXPECT_EQ(doi[0].at(0).toInt(), 2);
    // A release without a press of its own (the press went to another widget) chooses nothing.
    QTest::mouseRelease(&gat, Qt::LeftButton, {}, tam(1));
    EXPECT_EQ(doi.size(), 1);
}

TEST(NutGat, NoLabelsIsABarePill) {
    NutGat gat({}, 0);
    kitthu::datTuNhien(gat);
    EXPECT_EQ(gat.size(), QSize(6, 6));
    const QImage anh = veThu(gat, CheDo::sang);
    EXPECT_GT(diem(anh, 3, 3).alpha(), 0);
}

TEST(TieuDeNho, ShowsItsTextUnchangedInTheFaintColour) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        TieuDeNho td(QStringLiteral("Cấu hình máy"));
        kitthu::datTuNhien(td);
        const QImage anh = veThu(td, cs, "tieu-de-nho");
        EXPECT_EQ(td.chu(), QStringLiteral("Cấu hình máy"));
        const QFont f = GiaoDien::font(10.5, QFont::DemiBold, 1);
        const QFontMetricsF fm(f);
        EXPECT_EQ(td.height(), int(std::ceil(6 + fm.height() + 2)));
        EXPECT_NEAR(td.width(), fm.horizontalAdvance(QStringLiteral("Cấu hình máy")), 1);
        // Nothing in the 6 above the line (the circumflex of "Cấu" stays within the line).
        for (qreal x = 0; x < td.width(); x += 0.5) EXPECT_EQ(diem(anh, x, 1).alpha(), 0);
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(0, 6, td.width(), fm.height()), GiaoDien::kinh(cs).chuNhat, 16), 10);

        // Narrower than its text, the title keeps every letter: the rest goes on a second line.
        TieuDeNho hep(QStringLiteral("CẤU HÌNH MÁY ĐANG CHẠY"));
        const int rong = int(fm.horizontalAdvance(QStringLiteral("CẤU HÌNH MÁY")) + 4);
        kitthu::datRong(hep, rong);
        EXPECT_GE(hep.height(), int(6 + 2 * fm.height()));
        const QImage anhHep = veThu(hep, cs, "tieu-de-nho-hep");
        EXPECT_GT(
            kitthu::soDiemTrong(anhHep, QRectF(0, 6 + fm.height(), rong, fm.height()), GiaoDien::kinh(cs).chuNhat, 16),
            10);
    }
}
