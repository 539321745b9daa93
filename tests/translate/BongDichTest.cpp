// The result bubble: how long it stays, where it goes, what a click does, and how it looks.
#include "core/Chu.h"
#include "core/NgonNguTam.h"
#include "support/ChupThu.h"
#include "support/FakePasteboard.h"
#include "translate/BongDich.h"
#include "ui/ChuVe.h"
#include "ui/GiaoDien.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using testsupport::veThu;

TEST(BongDich, TranslationTimeFollowsItsLength) {
    const struct {
        qsizetype n;
        double giay;
    } ca[] = {{0, 4}, {33, 4}, {100, 7}, {200, 11.5}, {212, 12}, {5000, 12}};
    for (const auto& c : ca) EXPECT_NEAR(BongDich::thoiGianBanDich(c.n), c.giay, 1e-9) << c.n;

    BongDich b(nullptr);
    b.hienThongBao("x");
    EXPECT_EQ(b.hanMs(), 2500);
    b.hienThongBao("x", true);
    EXPECT_EQ(b.hanMs(), 10000);
    // Characters as the user sees them: 100 accented letters written with combining marks.
    b.hienBanDich("t", QStringLiteral("e\u0301").repeated(100), "f");
    EXPECT_EQ(b.hanMs(), 7000);
}

TEST(BongDich, PlacedByThePointerInsideTheVisibleArea) {
    const QRect vung(0, 25, 1440, 875);  // below a 25-point top panel
    const struct {
        const char* ten;
        QPoint p;
        int cao;
        QRect kq;
    } ca[] = {
        {"below and right of the pointer", {500, 300}, 100, {516, 322, 380, 100}},
        {"right edge 8 inside", {1400, 300}, 100, {1440 - 8 - 380, 322, 380, 100}},
        {"left edge 8 inside", {-20, 300}, 60, {8, 322, 380, 60}},
        {"near the bottom: above the pointer", {500, 850}, 100, {516, 850 - 12 - 100, 380, 100}},
        {"bottom exactly 8 inside still below", {500, 900 - 8 - 22 - 100}, 100, {516, 900 - 8 - 100, 380, 100}},
    };
    for (const auto& c : ca) EXPECT_EQ(BongDich::viTri(c.p, vung, c.cao), c.kq) << c.ten;
    // Another screen's pointer: inside that screen's area.
    const QRect vung2(1440, 0, 1920, 1080);
    EXPECT_EQ(BongDich::viTri({3300, 500}, vung2, 100).right(), 1440 + 1920 - 8 - 1);
    EXPECT_EQ(BongDich::vungDuoiTro(QPoint(-100000, -100000)), QGuiApplication::primaryScreen()->availableGeometry());
}

TEST(BongDich, HeightBetween60And260) {
    BongDich b(nullptr);
    b.hienThongBao("Hi");
    EXPECT_EQ(b.cuaSo().height(), std::max(60, b.cuaSo().caoVua()));
    EXPECT_LT(b.cuaSo().height(), 80);
    EXPECT_EQ(b.cuaSo().width(), 380);
    b.hienBanDich("English → Vietnamese", QString("Một đoạn văn rất dài ").repeated(200),
                  "Click to copy the translation");
    EXPECT_LE(b.cuaSo().height(), 260);
    EXPECT_GT(b.cuaSo().height(), 180);  // eight lines of body
    b.hienBanDich("English → Vietnamese", "Một dòng\nhai dòng\nba dòng", "Click to copy the translation");
    EXPECT_GT(b.cuaSo().height(), 60);
    EXPECT_LT(b.cuaSo().height(), 200);
    EXPECT_TRUE(b.dangHien());
}

TEST(BongDich, ClickCopiesATranslationWholeAndNeverAMessage) {
    NgonNguTam nn("vi");
    auto banTam = std::make_shared<FakePasteboard>();
    BongDich b(banTam);
    b.hienThongBao("Đang dịch…");
    EXPECT_EQ(b.model().tieuDe(), "Dịch nhanh");
    b.bam();
    EXPECT_EQ(banTam->writes, 0);
    EXPECT_EQ(b.hanMs(), 1200);

    b.hienBanDich("Tiếng Anh → Tiếng Việt", "  Xin chào\n", "Bấm vào đây để chép bản dịch");
    b.bam();
    EXPECT_EQ(banTam->text(), "  Xin chào\n");
    EXPECT_EQ(b.model().chuDuoi(), "Đã chép bản dịch");
    EXPECT_EQ(b.hanMs(), 1200);
    // The language is chosen at each show.
    NgonNgu::datCaiDat("en");
    b.hienThongBao("x");
    EXPECT_EQ(b.model().tieuDe(), "Quick translate");
}

// The body is selectable: a drag selects part of the translation and Ctrl+C copies just that;
// a plain click on the body still copies the whole translation; a long body shows 8 lines.
TEST(BongDich, BodySelectableWhileAClickStillCopiesTheTranslation) {
    NgonNguTam nn("en");
    auto banTam = std::make_shared<FakePasteboard>();
    BongDich b(banTam);
    const QString banDich = QStringLiteral("Chào buổi sáng, hôm nay trời đẹp quá");
    b.hienBanDich("English → Vietnamese", banDich, "Click to copy the translation");
    ChuVe* than = b.cuaSo().noiDung();
    QApplication::processEvents();
    ASSERT_GT(than->width(), 100);
    const int y = than->height() / 2;
    QTest::mousePress(than, Qt::LeftButton, {}, QPoint(1, y));
    QTest::mouseMove(than, QPoint(60, y));
    QTest::mouseRelease(than, Qt::LeftButton, {}, QPoint(60, y));
    const QString chon = than->chuDaChon();
    ASSERT_FALSE(chon.isEmpty());
    EXPECT_TRUE(banDich.startsWith(chon));
    EXPECT_LT(chon.size(), banDich.size());
    EXPECT_EQ(banTam->writes, 0);
    EXPECT_EQ(b.model().chuDuoi(), "Click to copy the translation");
    veThu(b.cuaSo(), GiaoDien::CheDo::toi, QStringLiteral("bong-dich-da-chon"));
    QTest::keyClick(than, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(banTam->text(), chon);

    QTest::mouseClick(than, Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_EQ(banTam->text(), banDich);
    EXPECT_EQ(b.model().chuDuoi(), "Translation copied");

    // A megabyte of body: eight lines.
    b.hienBanDich("English → Vietnamese", QStringLiteral("chữ\n").repeated(250'000), "f");
    QApplication::processEvents();
    const qreal dong = QFontMetricsF(than->fontChu()).height();
    EXPECT_NEAR(than->heightForWidth(than->width()), 8 * dong, 8);
    EXPECT_NEAR(than->sizeHint().height(), 8 * dong, 8);
    EXPECT_EQ(b.cuaSo().height(), std::min(260, b.cuaSo().caoVua()));
}

// The body lays out no more than eight lines can show, which is far less than a translation may
// be; those eight lines are still full and end with an ellipsis, and a click copies it all.
TEST(BongDich, TheBodyLaysOutOnlyWhatEightLinesCanShow) {
    NgonNguTam nn("en");
    auto banTam = std::make_shared<FakePasteboard>();
    BongDich b(banTam);
    ChuVe* than = b.cuaSo().noiDung();
    const qreal dong = QFontMetricsF(than->fontChu()).height();
    // Letters under ten Thai tone marks each, from a font far down the fallback list.
    QString dau;
    for (int i = 0; i < 3000; ++i) {
        dau += QChar(u'a' + i % 26);
        for (int d = 0; d < 10; ++d) dau += QChar(char16_t(0x0E48 + (i + d) % 4));
    }
    // The narrowest letters there are, so the cut must leave eight full lines of them.
    const QString hep = QStringLiteral("il.").repeated(2000);
    for (const QString& banDich : {dau, hep, QStringLiteral("ab ").repeated(3000)}) {
        b.hienBanDich("English → Vietnamese", banDich, "Click to copy the translation");
        QApplication::processEvents();
        EXPECT_LE(Chu::soKyTu(than->chu()), 8 * 140);
        EXPECT_TRUE(than->chu().endsWith(QChar(0x2026)));
        // Eight lines at least (the marks' font makes its lines taller).
        EXPECT_GE(than->heightForWidth(than->width()), int(8 * dong));
        b.bam();
        EXPECT_EQ(banTam->text(), banDich);
    }
    veThu(b.cuaSo(), GiaoDien::CheDo::toi, QStringLiteral("bong-dich-cat"));
}

TEST(BongDich, PointerOnTheBubbleKeepsItTwoSecondsOnce) {
    BongDich b(nullptr);
    b.hienThongBao("x");
    QCursor::setPos(b.cuaSo().geometry().center());
    if (!b.cuaSo().geometry().contains(QCursor::pos())) GTEST_SKIP() << "this platform cannot move the pointer";
    b.het();
    EXPECT_TRUE(b.dangHien());
    EXPECT_EQ(b.hanMs(), 2000);
    b.het();
    EXPECT_FALSE(b.dangHien());
    // A new show during the extension starts its own time.
    b.hienThongBao("y");
    QCursor::setPos(b.cuaSo().geometry().center());
    b.het();
    EXPECT_EQ(b.hanMs(), 2000);
    b.hienBanDich("t", "z", "f");
    EXPECT_EQ(b.hanMs(), 4000);
}

// The bubble draws fixed colours whatever the scheme, so one scheme shows it all.
TEST(BongDich, Look) {
    const auto sang = GiaoDien::CheDo::sang;
    for (const char* ngonNgu : {"vi", "en"}) {
        NgonNguTam nn(ngonNgu);
        BongDich b(nullptr);
        b.hienBanDich(NgonNgu::chon("Tiếng Anh → Tiếng Việt", "Vietnamese → English"),
                      NgonNgu::chon("Chào buổi sáng, hôm nay trời đẹp quá — mình đi dạo một vòng nhé?",
                                    "Good morning, what a lovely day — shall we go for a walk?"),
                      NgonNgu::chon("Bấm vào đây để chép bản dịch", "Click to copy the translation"));
        BongView& v = b.cuaSo();
        const QImage anh = veThu(v, sang, QStringLiteral("bong-dich-") + ngonNgu);
        // Opaque navy inside, the gradient's first stop on the left border, the title in pale violet.
        EXPECT_EQ(anh.pixelColor(2 * 190, 2 * (v.height() - 5)), QColor(22, 30, 60));
        const QColor vien = anh.pixelColor(1, 2 * 30);
        EXPECT_GT(vien.blue(), 150);
        bool coTieuDe = false;
        for (int x = 28; x < 200 && !coTieuDe; ++x)
            for (int y = 28; y < 56 && !coTieuDe; ++y) coTieuDe = anh.pixelColor(x, y) == GiaoDien::timNhat;
        EXPECT_TRUE(coTieuDe);
        // The status message form.
        b.hienThongBao(NgonNgu::chon("Đang dịch…", "Translating…"), true);
        const QImage anh2 = veThu(v, sang, QStringLiteral("bong-thong-bao-") + ngonNgu);
        EXPECT_EQ(anh2.pixelColor(0, 0).alpha(), 0);  // rounded corner
    }
}

}  // namespace
