// The style table: lookup by code, the values that decide how a board looks, and the kit
// colours the table repeats (the hub cannot see the kit) staying equal to the kit's.
#include "core/Chu.h"
#include "core/NgonNgu.h"
#include "dashboard/model/KieuBang.h"
#include "ui/GiaoDien.h"

#include <gtest/gtest.h>

// The order of the table matters as well as its codes, because the first entry is the one unknown
// codes fall back to.
TEST(KieuBang, LookupByExactCodeFallsBackToFirst) {
    const QStringList ma{"toi", "vong", "kinh", "neon", "sang"};
    ASSERT_EQ(KieuBang::tatCa().size(), 5);
    for (qsizetype i = 0; i < ma.size(); ++i) {
        EXPECT_EQ(KieuBang::tatCa().at(i).ma, ma[i]);
        EXPECT_EQ(KieuBang::theoMa(ma[i]).ma, ma[i]);
    }
    // The code is compared as it stands, without trimming or ignoring case, so "neon " and "Vong"
    // are as unknown as an empty one.
    for (const QString& la : {QString(), QStringLiteral("Vong"), QStringLiteral("neon "), QStringLiteral("xanh")})
        EXPECT_EQ(KieuBang::theoMa(la).ma, QStringLiteral("toi")) << la.toStdString();
}

// The first three switches are not fields of the style: they stand for optional colours being
// present, namely the second background colour, the border and the fixed ring and bar colours. The
// other three are read directly.
TEST(KieuBang, SwitchesOptionalColoursAndRounding) {
    struct Dong {
        const char* ma;
        bool gradient, vien, coDinh, vongTron, phatSang, sangNen;
        double boGoc;
    };
    const Dong cacCa[] = {
        {"toi", false, true, false, false, false, false, 0.08}, {"vong", false, false, true, true, false, false, 0.10},
        {"kinh", true, true, false, false, false, false, 0.10}, {"neon", true, true, false, true, true, false, 0.14},
        {"sang", false, true, false, false, false, true, 0.06},
    };
    for (const Dong& d : cacCa) {
        const KieuBang& k = KieuBang::theoMa(QString::fromLatin1(d.ma));
        SCOPED_TRACE(d.ma);
        EXPECT_EQ(k.nenDuoi.has_value(), d.gradient);
        EXPECT_EQ(k.vien.has_value(), d.vien);
        // The four fixed colours come together or not at all; a style with only some of them would
        // fail here.
        for (const auto* c : {&k.vongGpu, &k.vongCpu, &k.thanhRam, &k.thanhVram}) EXPECT_EQ(c->has_value(), d.coDinh);
        EXPECT_EQ(k.vongTron, d.vongTron);
        EXPECT_EQ(k.phatSang, d.phatSang);
        EXPECT_EQ(k.sangNen, d.sangNen);
        EXPECT_DOUBLE_EQ(k.boGoc, d.boGoc);
    }
}

TEST(KieuBang, ColoursAsTheTableGivesThem) {
    const KieuBang& vong = KieuBang::theoMa("vong");
    EXPECT_EQ(vong.nen, QColor(Qt::black));
    EXPECT_EQ(*vong.vongGpu, QColor(250, 17, 79));
    // The plain GPU colour and the fixed ring colour are separate fields, and in this style they
    // have to agree.
    EXPECT_EQ(vong.gpu, *vong.vongGpu);
    EXPECT_EQ(*vong.vongCpu, QColor(146, 232, 42));
    EXPECT_EQ(*vong.thanhRam, QColor(30, 234, 239));
    const KieuBang& kinh = KieuBang::theoMa("kinh");
    // The fourth number is the opacity out of 255: 20 is about 8%, 38 about 15%, so the background
    // shows through the card and its border.
    EXPECT_EQ(kinh.the, QColor(255, 255, 255, 20));
    EXPECT_EQ(*kinh.vien, QColor(255, 255, 255, 38));
    EXPECT_EQ(*kinh.nenDuoi, QColor(6, 13, 38));
    const KieuBang& neon = KieuBang::theoMa("neon");
    EXPECT_EQ(neon.nen, QColor(64, 36, 170));
    EXPECT_EQ(neon.ranhTai, QColor(255, 255, 255, 20));
    const KieuBang& sang = KieuBang::theoMa("sang");
    EXPECT_EQ(sang.ranh, QColor(15, 23, 42, 20));
    EXPECT_EQ(sang.luoi, QColor(15, 23, 42, 26));
    EXPECT_EQ(sang.chu, QColor(17, 19, 28));
    const KieuBang& toi = KieuBang::theoMa("toi");
    EXPECT_EQ(toi.ranhTai, QColor(34, 34, 40));
    EXPECT_EQ(toi.chuNhat, QColor(128, 128, 136));
}

// The colours are written out twice, so changing one in the kit fails here until the table is
// changed to match.
TEST(KieuBang, KitColoursMatchTheKit) {
    const KieuBang& toi = KieuBang::theoMa("toi");
    EXPECT_EQ(toi.nhan, GiaoDien::timNhat);
    EXPECT_EQ(toi.cpu, GiaoDien::timSang);
    EXPECT_EQ(toi.gpu, GiaoDien::hong);
    EXPECT_EQ(KieuBang::theoMa("kinh").gpu, GiaoDien::hongNhat);
    EXPECT_EQ(KieuBang::theoMa("neon").nhan, GiaoDien::hongNhat);
    EXPECT_EQ(KieuBang::theoMa("sang").cpu, GiaoDien::tim);
}

// An unknown code gets the name of the same default style that theoMa falls back to, in the
// language set at the time of the call.
TEST(KieuBang, DisplayNameOfUnknownCodeIsTheDefaultsName) {
    NgonNgu::datCaiDat(QStringLiteral("en"));
    EXPECT_EQ(Chu::bangTenMau(QStringLiteral("khac")), QStringLiteral("Classic dark"));
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    EXPECT_EQ(Chu::bangTenMau(QStringLiteral("khac")), QStringLiteral("Tối gọn"));
    // No fixture restores the language in this suite, so the test puts it back itself for those
    // that run after it.
    NgonNgu::datCaiDat(QStringLiteral("auto"));
}
