// The second-screen page: the display rows call the hub's dashboard control, the style grid
// and the preview take the proportions of the display the dashboard would cover, and the page
// follows the hub in place.
#include <cmath>

#include "TrangThu.h"
#include "pages/OMauBang.h"
#include "pages/TrangBang.h"
#include "support/ManHinhMau.h"
#include "ui/ChuVe.h"
#include "ui/KyHieuVe.h"
#include "ui/NutPhang.h"
#include "ui/TheCaiDat.h"
#include "ui/TieuDeNho.h"

using GiaoDien::CheDo;
using testsupport::taoManHinh;

namespace {

const ManHinh manChinh = taoManHinh(1, QStringLiteral("Built-in"), true, 2560, 1440);

class TrangBangThu : public trangthu::TrangThu {
protected:
    static QString moTa(const TheCaiDat* t) { return t->moTa()->isVisible() ? t->moTa()->chu() : QString(); }
};

TEST_F(TrangBangThu, RendersInBothSchemesAndLanguagesWithNothingOverlapping) {
    manHinh->ds = {manChinh, taoManHinh(2, QStringLiteral("Pi Screen"), false, 1024, 600)};
    tao();
    quaNgonNguVaCheDo([&](const QString& ngon, CheDo cs) {
        TrangBang trang(boiCanh());
        datRong(trang);
        const QImage anh = testsupport::veThu(trang, cs, QStringLiteral("trang-bang-") + ngon);
        EXPECT_GT(diemTieuDe(anh, cs), 20);
        // Top to bottom: rows, grid, caption, preview, each below the one before.
        const QRect hang2 = kitthu::khungTrong(trang.hang().at(1), &trang);
        const QRect luoi = kitthu::khungTrong(trang.luoi(), &trang);
        const QRect tieuDe = kitthu::khungTrong(trang.tieuDeXem(), &trang);
        const QRect xem = kitthu::khungTrong(trang.vungXem(), &trang);
        EXPECT_LT(hang2.bottom(), luoi.top());
        for (const OMauBang* o : trang.oMau()) {
            const QRect khung = kitthu::khungTrong(o, &trang);
            EXPECT_TRUE(luoi.contains(khung)) << o->kieu().ma.toStdString();
        }
        EXPECT_LT(luoi.bottom(), tieuDe.top());
        EXPECT_LT(tieuDe.bottom(), xem.top());
        EXPECT_LE(xem.bottom(), trang.height());
        // The chosen tile's border is the brand gradient; the preview's board is drawn.
        const OMauBang* chon = trang.oMau().first();
        ASSERT_TRUE(chon->chon());
        const QPoint goc = kitthu::khungTrong(chon, &trang).topLeft();
        const QColor vien = testsupport::diem(anh, goc.x() + chon->rong() / 2, goc.y() + 1);
        EXPECT_TRUE(testsupport::gan(vien, GiaoDien::g2, 40)) << vien.name().toStdString();
        const QColor mauO = testsupport::diem(anh, xem.left() + 40, xem.top() + 40);
        EXPECT_EQ(mauO.alpha(), 255);
    });
}

TEST_F(TrangBangThu, GridAndPreviewTakeTheTargetsProportions) {
    const struct {
        const char* ten;
        QList<ManHinh> ds;
        QSize dich;
        qreal caoBang;
        qreal caoLuoi;
        qreal caoVungXem;
        QSizeF xem;
    } cacCa[] = {
        {"7 inch",
         {manChinh, taoManHinh(2, QStringLiteral("Pi Screen"), false, 1024, 600)},
         {1024, 600},
         133.59375,
         2 * 163.59375 + 10,
         300,
         {512, 300}},
        {"bar",
         {manChinh, taoManHinh(2, QStringLiteral("Bar"), false, 1920, 480)},
         {1920, 480},
         57,
         2 * 87 + 10,
         176,
         {704, 176}},
        {"portrait",
         {manChinh, taoManHinh(2, QStringLiteral("Tall"), false, 1080, 1920)},
         {1080, 1920},
         150,
         370,
         300,
         {168.75, 300}},
        {"main only", {manChinh}, {1024, 600}, 133.59375, 2 * 163.59375 + 10, 300, {512, 300}},
        {"none", {}, {1024, 600}, 133.59375, 2 * 163.59375 + 10, 300, {512, 300}},
    };
    tao();
    for (const auto& h : cacCa) {
        SCOPED_TRACE(h.ten);
        manHinh->ds = h.ds;
        TrangBang trang(boiCanh());
        datRong(trang);
        EXPECT_EQ(trang.dich(), h.dich);
        EXPECT_EQ(trang.tieuDeXem()->chu(), QStringLiteral("XEM TRƯỚC · ") + QString::number(h.dich.width()) +
                                                QStringLiteral("×") + QString::number(h.dich.height()) +
                                                QStringLiteral(" · SỐ MẪU"));
        EXPECT_EQ(trang.luoi()->width(), trangthu::rongTrang);
        const TrangBang::KichLuoi k = TrangBang::kichLuoi(trang.dich(), trang.luoi()->width());
        EXPECT_DOUBLE_EQ(k.rongO, 228);
        EXPECT_DOUBLE_EQ(k.caoBang, h.caoBang);
        EXPECT_DOUBLE_EQ(k.caoLuoi, h.caoLuoi);
        // The grid reserves what its tiles take, so the caption never lies under a tile.
        EXPECT_EQ(trang.luoi()->height(), int(std::ceil(h.caoLuoi)));
        // Three tiles, then two at the leading edge.
        const QList<OMauBang*>& o = trang.oMau();
        ASSERT_EQ(o.size(), KieuBang::tatCa().size());
        const qreal caoO = h.caoBang + OMauBang::themCao;
        for (int i = 0; i < o.size(); ++i) {
            EXPECT_DOUBLE_EQ(o[i]->rong(), 228);
            EXPECT_DOUBLE_EQ(o[i]->cao(), h.caoBang);
            EXPECT_EQ(o[i]->x(), (i % 3) * 238);
            EXPECT_EQ(o[i]->y(), int(std::round((i / 3) * (caoO + 10))));
            EXPECT_LE(o[i]->geometry().bottom() + 1, trang.luoi()->height());
            EXPECT_EQ(o[i]->khungBang().size(), QSizeF(220, h.caoBang - 8));
        }
        EXPECT_DOUBLE_EQ(TrangBang::caoVungXem(trang.dich()), h.caoVungXem);
        EXPECT_EQ(trang.vungXem()->height(), int(std::ceil(h.caoVungXem)));
        EXPECT_EQ(trang.khungXem(), QRectF(QPointF(0, 0), h.xem));
        testsupport::veThu(trang, CheDo::sang,
                           QStringLiteral("trang-bang-") + QString::fromLatin1(h.ten).replace(' ', '-'));
    }
}

TEST_F(TrangBangThu, RowsShowTheDashboardsStateAndCallTheHub) {
    const ManHinh b = taoManHinh(2, QStringLiteral("Pi Screen"), false, 1024, 600);
    const ManHinh c = taoManHinh(3, QStringLiteral("Bar"), false, 1920, 480);
    manHinh->ds = {manChinh, b, c};
    tao();
    TrangBang trang(boiCanh());
    datRong(trang);
    const QList<TheCaiDat*> hang = trang.hang();
    ASSERT_EQ(hang.size(), 3);
    EXPECT_EQ(hang[1]->tieuDe()->chu(), b.tenHien());
    const QString chinhMoTa = QStringLiteral("Màn chính — dashboard sẽ che toàn bộ màn này (Esc hoặc nhấp đúp để tắt)");

    // Each display in one of its three states: showing here, another display, the main one.
    const auto kiem = [&](int dangHien) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const NutPhang* nut = trang.nutHang().at(i);
            if (i == dangHien) {
                EXPECT_EQ(moTa(hang[i]), QStringLiteral("Đang hiện dashboard"));
                EXPECT_EQ(hang[i]->icon()->mauHienTai(), GiaoDien::xanhOk);
                EXPECT_EQ(nut->chu(), QStringLiteral("Tắt dashboard"));
                EXPECT_FALSE(nut->chinh());
                continue;
            }
            EXPECT_NE(hang[i]->icon()->mauHienTai(), GiaoDien::xanhOk);
            EXPECT_EQ(nut->chu(), QStringLiteral("Hiện ở màn này"));
            EXPECT_EQ(moTa(hang[i]), i == 0 ? chinhMoTa : QString());
            // Showing on the main display is offered, but not as the first choice.
            EXPECT_EQ(nut->chinh(), i != 0);
        }
    };
    kiem(-1);
    trang.nutHang().at(1)->click();
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->daHien.last(), b);
    EXPECT_EQ(khay->caiDat().bangMan, b.ma);
    kiem(1);
    // The dashboard's display is now the target.
    EXPECT_EQ(trang.dich(), QSize(1024, 600));

    trang.nutHang().at(2)->click();
    EXPECT_EQ(bang->daHien.last(), c);
    kiem(2);
    EXPECT_EQ(trang.dich(), QSize(1920, 480));
    datRong(trang);
    EXPECT_EQ(trang.vungXem()->height(), 176);

    trang.nutHang().at(2)->click();
    EXPECT_EQ(bang->anLan, 1);
    EXPECT_FALSE(khay->bangDangHien());
    // Off, with the display still saved: every row offers to show.
    EXPECT_EQ(khay->caiDat().bangMan, c.ma);
    kiem(-1);
    trang.nutHang().at(0)->click();
    kiem(0);
    // The rows were updated where they stand.
    EXPECT_EQ(trang.hang(), hang);
}

TEST_F(TrangBangThu, TwoDisplaysWithOneIdentifierAreBothShowing) {
    const ManHinh a = taoManHinh(2, QStringLiteral("Twin"), false, 1024, 600);
    ManHinh b = a;
    b.so = 3;
    b.khung.moveLeft(4000);
    manHinh->ds = {manChinh, a, b};
    tao();
    TrangBang trang(boiCanh());
    datRong(trang);
    trang.nutHang().at(2)->click();
    for (int i : {1, 2}) {
        EXPECT_EQ(moTa(trang.hang().at(i)), QStringLiteral("Đang hiện dashboard"));
        EXPECT_EQ(trang.nutHang().at(i)->chu(), QStringLiteral("Tắt dashboard"));
    }
    trang.nutHang().at(1)->click();
    EXPECT_FALSE(khay->bangDangHien());
}

TEST_F(TrangBangThu, TileClickStoresTheStyleAndMovesTheMarkAndPreview) {
    tao();
    TrangBang trang(boiCanh());
    datRong(trang);
    for (const char* ma : {"neon", "neon", "vong"}) {
        SCOPED_TRACE(ma);
        QFile::remove(CaiDat::file());
        OMauBang* o = nullptr;
        for (OMauBang* x : trang.oMau())
            if (x->kieu().ma == QLatin1String(ma)) o = x;
        ASSERT_NE(o, nullptr);
        QTest::mouseClick(o, Qt::LeftButton, {}, o->rect().center());
        EXPECT_EQ(khay->caiDat().bangMau, QLatin1String(ma));
        EXPECT_TRUE(QFile::exists(CaiDat::file()));
        for (const OMauBang* x : trang.oMau()) {
            EXPECT_EQ(x->chon(), x == o);
            EXPECT_EQ(x->ten().startsWith(QStringLiteral("✓ ")), x == o);
            EXPECT_EQ(x->fontTen().weight(), x == o ? QFont::DemiBold : QFont::Normal);
        }
        EXPECT_EQ(trang.maXem(), QLatin1String(ma));
    }
}

TEST_F(TrangBangThu, UnknownSavedStyleMarksNoTileAndPreviewsTheFirst) {
    CaiDat c;
    c.bangMau = QStringLiteral("khong-co");
    c.luu();
    tao();
    TrangBang trang(boiCanh());
    for (const OMauBang* o : trang.oMau()) EXPECT_FALSE(o->chon());
    EXPECT_EQ(trang.maXem(), KieuBang::tatCa().first().ma);
}

TEST_F(TrangBangThu, BoardsTakeAFreshSampleOnEveryTick) {
    tao();
    TrangBang trang(boiCanh());
    const QDateTime dau = trang.duXem().bayGio;
    ASSERT_TRUE(testsupport::spinUntil([&] { return QDateTime::currentDateTime() > dau; }));
    const QDateTime truoc = QDateTime::currentDateTime();
    chayDen(khay->giay() + 1);
    // The preview and every tile draw the same sample, taken at this tick: the clocks move on.
    const DuLieuBang& du = trang.duXem();
    EXPECT_GE(du.bayGio, truoc);
    for (const OMauBang* o : trang.oMau()) EXPECT_EQ(o->du(), du);
    DuLieuBang mau = DuLieuBang::mau();
    mau.bayGio = du.bayGio;
    mau.gameBatDau = du.gameBatDau;
    EXPECT_EQ(du, mau);
}

TEST_F(TrangBangThu, DisplaysPluggedInShowUpOnTheNextTick) {
    manHinh->ds = {manChinh};
    tao();
    TrangBang trang(boiCanh());
    datRong(trang);
    ASSERT_EQ(trang.hang().size(), 1);
    EXPECT_EQ(trang.dich(), QSize(1024, 600));
    manHinh->ds.append(taoManHinh(2, QStringLiteral("Bar"), false, 1920, 480));
    chayDen(khay->giay() + 1);
    ASSERT_EQ(trang.hang().size(), 2);
    EXPECT_EQ(trang.dich(), QSize(1920, 480));
    datRong(trang);
    EXPECT_EQ(trang.luoi()->height(), 184);
    manHinh->ds.clear();
    chayDen(khay->giay() + 1);
    EXPECT_TRUE(trang.hang().isEmpty());
    EXPECT_EQ(trang.dich(), QSize(1024, 600));
}

}  // namespace
