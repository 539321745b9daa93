/*
 * Draws the two buttons and the switch into images and compares single points with palette
 * colours, then sends them synthetic pointer events and checks the signals, state and hover that
 * result. Tests of appearance mostly repeat under the light and the dark palette, and size the
 * widget before sampling because the sample points are fixed offsets from its edges. The language
 * setting outlives a single widget, so a test that changes it sets it to "auto" at its end.
 */
#include "ui/CongTac.h"
#include "ui/GiaoDien.h"
#include "ui/NutPhang.h"
#include "ui/NutTron.h"

#include "KitThu.h"
#include "core/NgonNgu.h"
#include "support/SyncWait.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

using GiaoDien::CheDo;
using testsupport::diem;
using testsupport::gan;
using testsupport::veThu;

namespace {

// Scales the alpha the colour already has instead of replacing it, so a translucent colour stays
// in proportion: 0.5 dimmed by 0.5 gives 0.25. The colour is taken by value, which leaves the
// palette entry passed in untouched.
QColor voiDoMo(QColor c, qreal doMo) {
    c.setAlphaF(float(c.alphaF() * doMo));
    return c;
}

}  // namespace

TEST(NutPhang, IsThirtyFourHighAndItsLabelPlusTwentyEightWide) {
    for (const bool chinh : {false, true}) {
        NutPhang nut(QStringLiteral("Đăng nhập"), chinh);
        // The main button's label is DemiBold, and the same text has a different advance in that
        // weight, so the expected width must be measured with the matching font.
        const qreal chu = QFontMetricsF(GiaoDien::font(12.5, chinh ? QFont::DemiBold : QFont::Normal))
                              .horizontalAdvance(QStringLiteral("Đăng nhập"));
        EXPECT_EQ(nut.sizeHint().height(), 34);
        EXPECT_NEAR(nut.sizeHint().width(), chu + 28, 1);
        NutPhang coIcon(QStringLiteral("Đăng nhập"), chinh, QStringLiteral("person.fill"));
        // A symbol widens the button by its own box plus a gap of 6; the 28 of side padding stays
        // the same.
        EXPECT_NEAR(coIcon.sizeHint().width(), chu + 28 + GiaoDien::kichKyHieu(12) + 6, 1);
    }
}

TEST(NutPhang, StatesDrawTheirFillBorderAndVeil) {
    enum { thuong, hover, tat };
    const struct {
        const char* ten;
        bool chinh;
        int trangThai;
    } cacCa[] = {
        {"phu", false, thuong},  {"phu-hover", false, hover},  {"phu-tat", false, tat},
        {"chinh", true, thuong}, {"chinh-hover", true, hover}, {"chinh-tat", true, tat},
    };
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        for (const auto& c : cacCa) {
            SCOPED_TRACE(std::string(c.ten) + (cs == CheDo::sang ? " sang" : " toi"));
            NgonNgu::datCaiDat(cs == CheDo::sang ? QStringLiteral("vi") : QStringLiteral("en"));
            NutPhang nut(NgonNgu::chon(QStringLiteral("Mở velmora"), QStringLiteral("Open velmora")), c.chinh,
                         QStringLiteral("safari"));
            // The natural size comes first: both the label, which depends on the language, and the
            // symbol affect the width from which the middle of the top border is worked out below.
            kitthu::datTuNhien(nut);
            nut.setEnabled(c.trangThai != tat);
            if (c.trangThai == hover) kitthu::troVao(nut);
            const QImage anh = veThu(nut, cs, QStringLiteral("nut-phang-") + c.ten);
            const qreal doMo = c.trangThai == tat ? 0.5 : 1;
            const qreal giua = nut.width() / 2.0;
            // A point in the side margin (no label) and one on the top border.
            const QColor le = diem(anh, 4, 17);
            const QColor vien = diem(anh, giua, 0.25);
            if (c.chinh) {
                // Dimming lowers alpha but should leave the hue alone, so the two are checked
                // apart: the alpha against the expected opacity, the colour after being made
                // opaque again.
                QColor nen = le;
                nen.setAlpha(255);
                EXPECT_NEAR(le.alphaF(), doMo, 0.02);
                EXPECT_NEAR(vien.alphaF(), doMo, 0.02);  // no border ever: the gradient reaches the edge
                // Hover lays white at alpha 41 (about 16 %) over the gradient. The sample at x = 4
                // is near the end that starts with g1, and the tolerance absorbs the small drift
                // along the gradient.
                if (c.trangThai == hover)
                    EXPECT_TRUE(gan(nen, kitthu::phu(QColor(255, 255, 255, 41), GiaoDien::g1), 14));
                else
                    EXPECT_TRUE(gan(nen, GiaoDien::g1, 12));
            } else {
                // A plain button has no fill at rest, so its margin must come out fully
                // transparent; only hover gives it one.
                const QColor nen = c.trangThai == hover ? k.theHover : QColor(0, 0, 0, 0);
                EXPECT_TRUE(gan(le, nen, 4));
                // A disabled plain button changes twice: it takes the fainter border colour, and
                // that colour is then halved in alpha with the rest. On hover the border is
                // blended over the hover fill, since it is drawn on top of it.
                const QColor mauVien = c.trangThai == tat ? k.vien : k.vienNut;
                EXPECT_TRUE(gan(vien, voiDoMo(kitthu::phu(mauVien, nen), doMo), 8))
                    << vien.name(QColor::HexArgb).toStdString();
            }
        }
    }
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}

TEST(NutPhang, HoverComesAndGoesWithThePointer) {
    NutPhang nut(QStringLiteral("Check for updates"));
    kitthu::datTuNhien(nut);
    EXPECT_FALSE(nut.dangHover());
    kitthu::troVao(nut);
    EXPECT_TRUE(nut.dangHover());
    kitthu::roiRa(nut);
    EXPECT_FALSE(nut.dangHover());
    // The flag alone is not enough: the repaint after the pointer leaves must also drop the fill.
    EXPECT_EQ(diem(veThu(nut, CheDo::toi), 4, 17).alpha(), 0);
}

TEST(NutPhang, ClickRunsTheActionOnceUnlessDisabled) {
    NutPhang nut(QStringLiteral("Fill my Rigset"), true);
    kitthu::datTuNhien(nut);
    nut.show();
    QSignalSpy bam(&nut, &NutPhang::bam);
    // Hovering must not count as a click, hence the zero before the first press.
    kitthu::troVao(nut);
    EXPECT_EQ(bam.size(), 0);
    QTest::mouseClick(&nut, Qt::LeftButton, {}, QPoint(10, 17));
    EXPECT_EQ(bam.size(), 1);
    nut.setEnabled(false);
    QTest::mouseClick(&nut, Qt::LeftButton, {}, QPoint(10, 17));
    EXPECT_EQ(bam.size(), 1);
}

TEST(NutTron, RoundHoverFillAndSymbolThatNeverDims) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        NutTron nut(QStringLiteral("gearshape"), 34);
        kitthu::datTuNhien(nut);
        EXPECT_EQ(nut.size(), QSize(34, 34));
        QImage anh = veThu(nut, cs, "nut-tron");
        // The point (17, 3) is inside the circle but above the symbol, so it shows the background
        // alone: empty at rest, filled on hover.
        EXPECT_EQ(diem(anh, 17, 3).alpha(), 0);
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(0, 0, 34, 34), k.chuPhu), 30);
        kitthu::troVao(nut);
        anh = veThu(nut, cs, "nut-tron-hover");
        EXPECT_TRUE(gan(diem(anh, 17, 3), k.theHover, 4));
        // From the centre (17, 17) this point is about 22.6 away, well beyond the radius of 17.
        EXPECT_EQ(diem(anh, 1, 1).alpha(), 0);  // a circle, not a square
        kitthu::roiRa(nut);
        nut.setEnabled(false);
        anh = veThu(nut, cs);
        // The same count in the same colour as when enabled: a dimmed symbol would no longer match
        // chuPhu.
        EXPECT_GT(kitthu::soDiemTrong(anh, QRectF(0, 0, 34, 34), k.chuPhu), 30);
    }
    // A fresh button for the click, as those in the loop end up disabled.
    NutTron nut(QStringLiteral("gearshape"), 34);
    nut.resize(34, 34);
    nut.show();
    QSignalSpy bam(&nut, &NutTron::bam);
    QTest::mouseClick(&nut, Qt::LeftButton, {}, QPoint(17, 17));
    EXPECT_EQ(bam.size(), 1);
}

TEST(CongTac, TwoStatesOfTrackAndKnob) {
    for (const CheDo cs : {CheDo::sang, CheDo::toi}) {
        const GiaoDien::Kinh& k = GiaoDien::kinh(cs);
        CongTac tat(false);
        kitthu::datTuNhien(tat);
        EXPECT_EQ(tat.size(), QSize(40, 22));
        QImage anh = veThu(tat, cs, "cong-tac-tat");
        // The knob is 16 across and 3 from the edge, so its centre is at 3 + 8 = 11 when off and
        // at 40 - 11 = 29 when on.
        EXPECT_TRUE(gan(diem(anh, 11, 11), Qt::white));       // knob 3 inside the left end
        EXPECT_TRUE(gan(diem(anh, 33, 11), k.ranh, 6));       // bare track on the right
        // Close to the knob's curved top edge, where smoothing mixes in the track, hence the wide
        // tolerance of 60.
        EXPECT_TRUE(gan(diem(anh, 11, 3.5), Qt::white, 60));  // knob reaches 3 from the top
        EXPECT_TRUE(gan(diem(anh, 11, 1.5), k.ranh, 6));
        CongTac bat(true);
        kitthu::datTuNhien(bat);
        anh = veThu(bat, cs, "cong-tac-bat");
        EXPECT_TRUE(gan(diem(anh, 29, 11), Qt::white));
        // The point is left of the knob, slightly along the gradient from its g1 end, so the match
        // is loose.
        EXPECT_TRUE(gan(diem(anh, 6, 11), GiaoDien::g1, 24));
        EXPECT_EQ(diem(anh, 6, 11).alpha(), 255);
    }
}

TEST(CongTac, ClickWritesTheNegationAndTheKnobSlidesFromWhereItIs) {
    CongTac ct(false);
    kitthu::datTuNhien(ct);
    ct.show();
    QSignalSpy doi(&ct, &CongTac::batDoi);
    QTest::mouseClick(&ct, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_TRUE(ct.bat());
    ASSERT_EQ(doi.size(), 1);
    EXPECT_TRUE(doi.last().at(0).toBool());
    // The second click has to arrive mid-slide, so wait until the knob has visibly left its start.
    ASSERT_TRUE(testsupport::spinUntil([&] { return ct.viTri() > 0.2; }));
    // A second click in quick succession turns back from wherever the knob is.
    const qreal giua = ct.viTri();
    QTest::mouseClick(&ct, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_FALSE(ct.bat());
    EXPECT_FALSE(doi.last().at(0).toBool());
    // The slack allows for movement between reading the position and the click. With the knob read
    // at 0.3 the limit is 0.5, so a slide back that first jumped to 1 would fail.
    EXPECT_LE(ct.viTri(), giua + 0.2);
    // The comparison is exact: the slide has to finish on its end value, not merely near it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return ct.viTri() == 0; }));

    // The owner's own writes move the knob too, without being reported back.
    ct.setBat(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return ct.viTri() == 1; }));
    // Still the two from the clicks; setBat added none.
    EXPECT_EQ(doi.size(), 2);
}

TEST(CongTac, StateSetWhileBuildingOrHiddenIsDrawnAtOnce) {
    const GiaoDien::Kinh& k = GiaoDien::kinh(CheDo::toi);
    // Built off and set on before anyone sees it, as a page does: on at once, and so drawn.
    QWidget cha;
    // The parent owns the switch and deletes it when it goes out of scope.
    auto* ct = new CongTac(false, &cha);
    ct->setBat(true);
    // Nothing is visible yet, so the position is already at its end without any event loop turn.
    EXPECT_EQ(ct->viTri(), 1);
    cha.resize(40, 22);
    cha.show();
    EXPECT_EQ(ct->viTri(), 1);
    const QImage anh = veThu(*ct, CheDo::toi);
    EXPECT_TRUE(gan(diem(anh, 29, 11), Qt::white));
    EXPECT_FALSE(gan(diem(anh, 6, 11), k.ranh, 6));

    // On screen the change slides; hidden again, it is there at once.
    ct->setBat(false);
    // Read straight after the change, the knob is still near 1; a jump would give 0 here.
    EXPECT_GT(ct->viTri(), 0.5);
    ASSERT_TRUE(testsupport::spinUntil([&] { return ct->viTri() == 0; }));
    // Hiding the parent hides the switch too, and its own visibility decides between sliding and
    // jumping.
    cha.hide();
    ct->setBat(true);
    EXPECT_EQ(ct->viTri(), 1);
}

TEST(NutPhang, DimsWhilePressed) {
    NutPhang nut(QStringLiteral("Sign in"), true);
    kitthu::datTuNhien(nut);
    nut.show();
    QTest::mousePress(&nut, Qt::LeftButton, {}, QPoint(10, 17));
    // Pressed, the fill drops to 0.7 opacity. The sample lies in the side margin, so the label
    // cannot affect it.
    EXPECT_NEAR(diem(veThu(nut, CheDo::sang), 4, 17).alphaF(), 0.7, 0.02);
    QTest::mouseRelease(&nut, Qt::LeftButton, {}, QPoint(10, 17));
    EXPECT_EQ(diem(veThu(nut, CheDo::sang), 4, 17).alpha(), 255);
}
