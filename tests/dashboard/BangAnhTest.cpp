// Every style in every layout; with QUORVEL_PNG_DIR set, written there at scale 2 in both
// languages for a look.
#include "BangVe.h"

#include "core/NgonNgu.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace bangthu;

TEST(BangAnh, EveryStyleInEveryLayout) {
    const QString thuMuc = qEnvironmentVariable("QUORVEL_PNG_DIR");
    const DuLieuBang du = DuLieuBang::mau();
    const QList<QSizeF> co{{1920, 480}, {1920, 1080}, {1080, 1920}};
    const double tiLe = thuMuc.isEmpty() ? 1 : 2;
    const QStringList ngonNguDs = thuMuc.isEmpty() ? QStringList{"en"} : QStringList{"vi", "en"};
    for (const QString& ngonNgu : ngonNguDs) {
        NgonNgu::datCaiDat(ngonNgu);
        for (const KieuBang& k : KieuBang::tatCa()) {
            for (const QSizeF& c : co) {
                const QImage img = anh(k.ma, du, c.width(), c.height(), tiLe);
                ASSERT_FALSE(img.isNull());
                // Background, then a card, across the first tile's top-left padding. A gradient
                // starts past the top-left corner, which keeps its first colour.
                EXPECT_EQ(mauTai(img, {2, 2}), k.nen) << k.ma.toStdString();
                const QRectF dau = BangPhuView::boTri(c).first().r;
                const QPointF trongThe(dau.left() + 0.5 * BangPhuView::dem(c), dau.center().y());
                EXPECT_NE(mauTai(img, trongThe), mauTai(img, {2, 2})) << k.ma.toStdString();
                if (!thuMuc.isEmpty() && c == co[1]) {
                    // The same board with nothing to show: dashes and the idle tile with its logo.
                    DuLieuBang trong;
                    trong.bayGio = du.bayGio;
                    anh(k.ma, trong, c.width(), c.height(), tiLe)
                        .save(QDir(thuMuc).filePath(QStringLiteral("bang-%1-trong-%2.png").arg(k.ma, ngonNgu)));
                }
                if (!thuMuc.isEmpty())
                    img.save(QDir(thuMuc).filePath(
                        QStringLiteral("bang-%1-%2x%3-%4.png").arg(k.ma).arg(c.width()).arg(c.height()).arg(ngonNgu)));
            }
        }
    }
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(BangAnh, BackgroundCardsAndBorders) {
    const DuLieuBang du = DuLieuBang::mau();
    // Below the size limit only the background is drawn.
    const QImage nho = anh("toi", du, 49.9, 200);
    for (int y = 0; y < nho.height(); y += 7)
        for (int x = 0; x < nho.width(); x += 7) ASSERT_EQ(nho.pixelColor(x, y), QColor(12, 12, 14));

    const QImage kinh = anh("kinh", du, 1920, 1080);
    EXPECT_NE(mauTai(kinh, {1, 1}), mauTai(kinh, {1918, 1078}));
    const QImage toi = anh("toi", du, 1920, 1080);
    EXPECT_EQ(mauTai(toi, {1, 1}), QColor(12, 12, 14));
    EXPECT_EQ(mauTai(toi, {1, 1}), mauTai(toi, {1, 1078}));

    // The clock card left of its content: card fill, and on "toi" a border on the outline.
    EXPECT_EQ(mauTai(toi, {40, 120}), QColor(30, 30, 33));
    const QImage vong = anh("vong", du, 1920, 1080);
    EXPECT_EQ(mauTai(vong, {40, 120}), QColor(17, 17, 19));
    EXPECT_EQ(mauTai(vong, {27.25, 120}), QColor(17, 17, 19));
    const QColor vien = mauTai(toi, {27.25, 120});
    EXPECT_GT(vien.red(), 30);
    EXPECT_LE(vien.red(), 46);
}

TEST(BangAnh, FullRingInTheFixedColour) {
    // GPU ring of a 1920 × 1080 "vong" board: centre (319.2581, 446.9085), arc radius 136.63;
    // 71 °C sweeps 255.6° clockwise from the top.
    const QImage img = anh("vong", DuLieuBang::mau(), 1920, 1080);
    const QPointF c(319.2581, 446.9085);
    const double r = 273.265 / 2;
    const auto diem = [&](double doTuTren) {
        const double a = (doTuTren - 90) * M_PI / 180;
        return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    };
    EXPECT_EQ(mauTai(img, diem(30)), KieuBang::doDam());
    EXPECT_EQ(mauTai(img, diem(200)), KieuBang::doDam());
    const QColor ranh = mauTai(img, diem(300));
    EXPECT_NEAR(ranh.red(), 17 + (250 - 17) * 48 / 255, 3);
    EXPECT_NEAR(ranh.green(), 17, 3);
}
