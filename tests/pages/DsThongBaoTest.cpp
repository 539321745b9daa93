// The account page's notification list: every row, each drawn as a settings row and measured
// exactly once in view, a click on a row opening its page.
#include "pages/DsThongBao.h"
#include "ui/GiaoDien.h"
#include "ui/TheCaiDat.h"
#include "ui/KyHieuVe.h"

#include "support/ChupThu.h"
#include "ui/KitThu.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using GiaoDien::CheDo;

namespace {

QList<DsThongBao::Dong> dsMau(int n) {
    QList<DsThongBao::Dong> ds;
    for (int i = 0; i < n; ++i)
        ds.append({QStringLiteral("Thông báo %1").arg(i), QStringLiteral("2025-03-04T05:06:07Z"),
                   QStringLiteral("/n/%1").arg(i)});
    return ds;
}

}  // namespace

TEST(DsThongBao, RowsLookLikeSettingsRowsAndTakeTheirExactHeightInView) {
    auto ds = dsMau(3);
    ds[1].noiDung = QStringLiteral("Một thông báo rất dài ").repeated(20);
    ds[2].luc = QStringLiteral("hôm qua\nlúc tối");
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        DsThongBao v;
        v.datDs(ds);
        kitthu::datRong(v, 600);
        const QImage anh = testsupport::veThu(v, cs, QStringLiteral("ds-thong-bao"));
        // Drawn once: now every row is measured, 12 apart, and the list is as high as its rows.
        for (qsizetype i = 0; i < 3; ++i) {
            TheCaiDat the(ds[i].noiDung, DsThongBao::gioNgay(ds[i].luc), QStringLiteral("bell.badge"),
                          GiaoDien::hongNhat,
                          new KyHieuVe(QStringLiteral("arrow.up.right"), 17, QFont::Normal, &GiaoDien::Kinh::chuNhat));
            EXPECT_EQ(v.khungDong(i).height(), the.heightForWidth(600)) << i;
            if (i > 0) {
                EXPECT_EQ(v.khungDong(i).top(), v.khungDong(i - 1).bottom() + 1 + 12);
            }
        }
        EXPECT_EQ(v.heightForWidth(600), v.khungDong(2).bottom() + 1);
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        for (qsizetype i = 0; i < 3; ++i) {
            const QRect o = v.khungDong(i);
            // The card's fill in the row's middle, left of the texts; the bell in pale pink.
            EXPECT_TRUE(testsupport::gan(testsupport::diem(anh, o.left() + 6, o.center().y()), k.the, 6)) << i;
            EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(o.left() + 16, o.top(), 26, o.height()), GiaoDien::hongNhat, 40),
                      5)
                << i;
        }
    }
}

// Ten thousand notifications: a row for each, none dropped; the list only measures what shows.
TEST(DsThongBao, TenThousandRowsAllThereAndClickable) {
    DsThongBao v;
    v.datDs(dsMau(10'000));
    kitthu::datRong(v, 600);
    ASSERT_EQ(v.ds().size(), 10'000);
    const QRect cuoi = v.khungDong(9'999);
    EXPECT_EQ(cuoi.bottom() + 1, v.height());
    QSignalSpy mo(&v, &DsThongBao::mo);
    QTest::mouseClick(&v, Qt::LeftButton, {}, cuoi.center());
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.khungDong(0).center());
    // Between two rows: no row.
    QTest::mouseClick(&v, Qt::LeftButton, {}, QPoint(10, v.khungDong(0).bottom() + 6));
    ASSERT_EQ(mo.size(), 2);
    EXPECT_EQ(mo[0][0].toString(), QStringLiteral("/n/9999"));
    EXPECT_EQ(mo[1][0].toString(), QStringLiteral("/n/0"));
}

// A row of a megabyte is drawn in parts as it scrolls by, each part where it belongs.
TEST(DsThongBao, AMegabyteRowDrawsThePartInView) {
    auto ds = dsMau(2);
    ds[0].noiDung = QStringLiteral("chữ dài ").repeated(1 << 17);
    DsThongBao v;
    v.datDs(ds);
    kitthu::datRong(v, 600);
    QImage anh(600, 300, QImage::Format_ARGB32_Premultiplied);
    anh.fill(Qt::transparent);
    // The first screen of it, then a screen from its middle.
    v.render(&anh, QPoint(), QRegion(0, 0, 600, 300), QWidget::DrawChildren);
    const QRect dong0 = v.khungDong(0);
    EXPECT_GT(dong0.height(), 10'000);
    EXPECT_EQ(v.khungDong(1).top(), dong0.bottom() + 1 + 12);
    const int giua = dong0.center().y();
    anh.fill(Qt::transparent);
    v.render(&anh, QPoint(), QRegion(0, giua, 600, 300), QWidget::DrawChildren);
    // The card's left border runs down the whole part; text lies inside it.
    int vien = 0, chu = 0;
    for (int y = 0; y < 300; ++y) {
        vien += anh.pixelColor(0, y).alpha() > 0;
        for (int x = 100; x < 400; ++x) chu += anh.pixelColor(x, y).alpha() > 200;
    }
    EXPECT_EQ(vien, 300);
    EXPECT_GT(chu, 500);
}
