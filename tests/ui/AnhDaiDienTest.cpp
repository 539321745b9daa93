/*
 * Renders the avatar and the event and PC pills off screen in the light and dark themes, then
 * checks single pixels, counts of pixels near a colour, and item geometry. Each widget is first
 * given its natural size, since the sample points are fixed coordinates that depend on it. Hover
 * is applied between two renderings to compare the resting and pointed-at looks. The last test
 * sends real clicks and counts the signals.
 */
#include "ui/AnhDaiDien.h"
#include "ui/GiaoDien.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"

#include "KitThu.h"
#include "core/NgonNgu.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

// The first letter is a whole grapheme cluster in upper case: "e" with a combining accent gives
// two code units, not a bare "E". An empty name gives an empty string.
TEST(AnhDaiDien, FirstLetterAsTheReaderSeesIt) {
    const struct {
        QString ten, chu;
    } cacCa[] = {
        {QStringLiteral("đạt"), QStringLiteral("Đ")},
        {QStringLiteral("Ánh"), QStringLiteral("Á")},
        {QStringLiteral("e\u0301mi"), QStringLiteral("E\u0301")},
        {QStringLiteral("mai"), QStringLiteral("M")},
        {QString(), QString()},
    };
    for (const auto& c : cacCa) EXPECT_EQ(AnhDaiDien::chuDau(c.ten), c.chu) << c.ten.toStdString();
}

TEST(AnhDaiDien, LetterOrPersonOnTheGradientOrThePictureCroppedToTheCircle) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        AnhDaiDien chu(QImage(), QStringLiteral("đạt"), 48);
        kitthu::datTuNhien(chu);
        EXPECT_EQ(chu.size(), QSize(48, 48));
        QImage anh = veThu(chu, cs, "anh-dai-dien-chu");
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(12, 12, 24, 24), Qt::white, 10), 40);
        // Pixel (1, 1) is about 32 from the centre of a circle of radius 24, so it must stay
        // transparent.
        EXPECT_EQ(diem(anh, 1, 1).alpha(), 0);
        EXPECT_TRUE(gan(diem(anh, 6, 24), GiaoDien::g1, 50));  // the gradient's first stop on the left
        EXPECT_GT(diem(anh, 24, 0.3).lightness(), diem(anh, 24, 3).lightness());  // the white ring

        // With neither a picture nor a name, a figure is drawn in place of the letter.
        AnhDaiDien nguoi(QImage(), QString(), 48);
        kitthu::datTuNhien(nguoi);
        anh = veThu(nguoi, cs, "anh-dai-dien-nguoi");
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(12, 12, 24, 24), Qt::white, 10), 40);

        // A wide picture fills the circle and is cut along its longer side; no letter on it.
        QImage rong(200, 100, QImage::Format_ARGB32);
        // To cover 48 × 48, the 200 × 100 picture is scaled to 96 × 48 and loses half its width.
        // Fitting it inside instead would leave bands at the top and bottom, which the sample at
        // (24, 44) would catch.
        rong.fill(QColor(200, 30, 30));
        AnhDaiDien hinh(rong, QStringLiteral("đạt"), 48);
        kitthu::datTuNhien(hinh);
        anh = veThu(hinh, cs, "anh-dai-dien-hinh");
        EXPECT_TRUE(gan(diem(anh, 24, 24), QColor(200, 30, 30), 2));
        EXPECT_TRUE(gan(diem(anh, 3, 24), QColor(200, 30, 30), 2));
        EXPECT_TRUE(gan(diem(anh, 24, 44), QColor(200, 30, 30), 2));
        EXPECT_EQ(kitthu::soDiemTrong(anh, QRectF(12, 12, 24, 24), Qt::white, 10), 0);
        EXPECT_EQ(diem(anh, 1, 1).alpha(), 0);
        // The ring is white at alpha 89, about 35 %, so over this red the green and blue channels
        // rise from 30 to about 109.
        EXPECT_TRUE(gan(diem(anh, 24, 0.25), kitthu::phu(QColor(255, 255, 255, 89), QColor(200, 30, 30)), 30));
    }
}

TEST(VienSuKien, CalendarOrUrgentFlame) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        // Ties a language to each theme, so both texts are drawn without doubling the loop.
        NgonNgu::datCaiDat(cs == CheDo::sang ? QStringLiteral("vi") : QStringLiteral("en"));
        const QString chu =
            NgonNgu::chon(QStringLiteral("Giải đấu Valorant · còn 2 giờ"), QStringLiteral("Valorant cup · in 2 h"));
        const qreal o = GiaoDien::kichKyHieu(12);
        // The symbol starts after 13 of padding and is centred on 17, half the pill's height of
        // 34.
        const QRectF kyHieu(13, 17 - o / 2, o, o);
        const QPointF khe(13 + o + 4, 17);  // between the symbol and the text

        VienSuKien thuong(chu, false);
        kitthu::datTuNhien(thuong);
        EXPECT_EQ(thuong.height(), 34);
        QImage anh = veThu(thuong, cs, "vien-su-kien");
        // At rest the pill has no fill, only a border and its content, so the gap is fully
        // transparent.
        EXPECT_EQ(diem(anh, khe.x(), khe.y()).alpha(), 0);
        EXPECT_TRUE(gan(diem(anh, thuong.width() / 2.0, 0.25), k.vienNut, 8));
        EXPECT_GT(kitthu::soDiemTrong(anh, kyHieu, k.chuPhu), 10);
        kitthu::troVao(thuong);
        anh = veThu(thuong, cs, "vien-su-kien-hover");
        EXPECT_TRUE(gan(diem(anh, khe.x(), khe.y()), k.theHover, 6));

        VienSuKien nong(chu, true);
        kitthu::datTuNhien(nong);
        kitthu::troVao(nong);  // the pointer changes nothing on an urgent pill
        anh = veThu(nong, cs, "vien-su-kien-nong");
        QColor hong = GiaoDien::hong;
        hong.setAlphaF(0.18f);
        EXPECT_TRUE(gan(diem(anh, khe.x(), khe.y()), hong, 8));
        EXPECT_TRUE(gan(diem(anh, nong.width() / 2.0, 0.25), kitthu::phu(GiaoDien::hong, hong), 10));
        EXPECT_GT(kitthu::soDiemTrong(anh, kyHieu, GiaoDien::hongNhat), 10);
    }
    // The language setting is shared by the whole process; without this, later tests would run
    // with the "en" of the last pass.
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(VienPc, ItemsAndTheirColours) {
    const QString nhietDo = QStringLiteral("CPU 55° · GPU –");
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        VienPc co(QStringLiteral("Studio"), nhietDo, true);
        kitthu::datTuNhien(co);
        QImage anh = veThu(co, cs, "vien-pc");
        QList<QRectF> muc = co.khungMuc();
        EXPECT_EQ(muc[0].left(), 13);
        // Five items lie in a row with 8 between neighbours; item 3 is the dividing line, 1 wide
        // and 14 high.
        for (int i = 1; i < 5; ++i) EXPECT_NEAR(muc[i].left() - muc[i - 1].right(), 8, 1e-9) << i;
        // The tolerance of 1 allows for the widget's width being a whole number while the items'
        // edges are fractional.
        EXPECT_NEAR(co.width(), muc[4].right() + 13, 1);
        EXPECT_EQ(muc[3].size(), QSizeF(1, 14));
        EXPECT_GT(kitthu::soDiemTrong(anh, muc[0], GiaoDien::xanhOk), 10);
        EXPECT_GT(kitthu::soDiemTrong(anh, muc[4], k.chu, 16), 10);
        EXPECT_TRUE(gan(diem(anh, muc[3].center().x(), muc[3].center().y()), k.vienNut, 24));

        VienPc chuaDo(QStringLiteral("Studio"), QString(), false);
        kitthu::datTuNhien(chuaDo);
        anh = veThu(chuaDo, cs, "vien-pc-chua-do");
        muc = chuaDo.khungMuc();
        // Without a temperature, item 2 is empty and takes its gap with it: the divider follows
        // item 1 at 8, not 16.
        EXPECT_TRUE(muc[2].isEmpty());
        EXPECT_NEAR(muc[3].left() - muc[1].right(), 8, 1e-9);
        EXPECT_GT(kitthu::soDiemTrong(anh, muc[0], k.chuNhat, 16), 10);
        EXPECT_EQ(kitthu::soDiemTrong(anh, muc[0], GiaoDien::xanhOk), 0);
        EXPECT_GT(kitthu::soDiemTrong(anh, muc[4], k.chuNhat, 16), 10);
        kitthu::troVao(chuaDo);
        anh = veThu(chuaDo, cs);
        // x = 6 lies in the padding before the first item at 13, so only the hover fill is
        // sampled.
        EXPECT_TRUE(gan(diem(anh, 6, 17), k.theHover, 6));
    }
}

TEST(VienPc, ClickRunsTheActionOnceAndHoverNever) {
    VienPc pc(QStringLiteral("Studio"), QString(), true);
    VienSuKien sk(QStringLiteral("Cup"), true);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QAbstractButton* nut : {static_cast<QAbstractButton*>(&pc), static_cast<QAbstractButton*>(&sk)}) {
        kitthu::datTuNhien(*nut);
        nut->show();
    }
    // The spies are attached before the pointer moves, so a signal wrongly sent on hover would be
    // counted.
    QSignalSpy bamPc(&pc, &VienPc::bam), bamSk(&sk, &VienSuKien::bam);
    kitthu::troVao(pc);
    kitthu::troVao(sk);
    EXPECT_TRUE(pc.dangHover());
    EXPECT_TRUE(sk.dangHover());
    EXPECT_EQ(bamPc.size() + bamSk.size(), 0);
    QTest::mouseClick(&pc, Qt::LeftButton, {}, QPoint(20, 17));
    QTest::mouseClick(&sk, Qt::LeftButton, {}, QPoint(20, 17));
    EXPECT_EQ(bamPc.size(), 1);
    EXPECT_EQ(bamSk.size(), 1);
}
