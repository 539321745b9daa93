#pragma once
// Shared by the page tests: a hub on doubles, a page context that records the window-level
// actions, and renders of a page at the main window's page width.
#include "app/KhayGia.h"
#include "core/NgonNgu.h"
#include "pages/BoiCanhTrang.h"
#include "support/ChupThu.h"
#include "ui/CheDoMau.h"
#include "ui/DieuHuong.h"
#include "ui/KitThu.h"

#include <QTest>

namespace trangthu {

// The page area's width in a window of the usual size.
inline constexpr int rongTrang = 704;

class TrangThu : public khaythu::KhayThu {
protected:
    CheDoMau cheDo{nullptr};
    DieuHuong dh;
    int lamMoi = 0;
    int taoLaiMenu = 0;
    int moCaiDatThongBao = 0;
    // The order the window-level actions ran in.
    QStringList thuTu;

    void SetUp() override {
        KhayThu::SetUp();
        NgonNgu::datCaiDat(QStringLiteral("vi"));
    }

    // The hub takes the language from the saved settings; the pages are checked in Vietnamese
    // unless a test picks otherwise.
    void tao() { taoTu(phuThuoc()); }
    void taoTu(Khay::PhuThuoc pt) {
        KhayThu::taoTu(std::move(pt));
        NgonNgu::datCaiDat(QStringLiteral("vi"));
    }

    void TearDown() override {
        NgonNgu::datCaiDat(QStringLiteral("auto"));
        NgonNgu::datNgonNguHeThongThu(nullptr);
        KhayThu::TearDown();
    }

    BoiCanhTrang boiCanh(bool coCaiDatThongBao = true) {
        BoiCanhTrang bc;
        bc.khay = khay.get();
        bc.cheDo = &cheDo;
        bc.dh = &dh;
        bc.lamMoi = [this] {
            ++lamMoi;
            thuTu << QStringLiteral("lamMoi");
        };
        bc.taoLaiMenu = [this] {
            ++taoLaiMenu;
            thuTu << QStringLiteral("menu");
        };
        if (coCaiDatThongBao) bc.moCaiDatThongBao = [this] { ++moCaiDatThongBao; };
        return bc;
    }

    static void datRong(QWidget& w) {
        w.setAttribute(Qt::WA_DontShowOnScreen);
        kitthu::datRong(w, rongTrang);
        w.show();
        kitthu::datRong(w, rongTrang);
    }

    // Points of the scheme's main text colour where a page draws its title, at the top left.
    static int diemTieuDe(const QImage& anh, GiaoDien::CheDo cs) {
        return kitthu::soDiemTrong(anh, QRectF(0, 0, 200, 34), GiaoDien::kinh(cs).chu, 40);
    }

    // Runs `kiem(ngon, cs)` in Vietnamese and English (the interface language set first), each in
    // the light and the dark scheme.
    template <typename F> static void quaNgonNguVaCheDo(F kiem) {
        for (const QString& ngon : {QStringLiteral("vi"), QStringLiteral("en")}) {
            NgonNgu::datCaiDat(ngon);
            for (const GiaoDien::CheDo cs : {GiaoDien::CheDo::sang, GiaoDien::CheDo::toi}) {
                SCOPED_TRACE(ngon.toStdString() + (cs == GiaoDien::CheDo::sang ? " light" : " dark"));
                kiem(ngon, cs);
            }
        }
    }

    // Clicks the centre of a segment of a segmented control.
    template <typename Gat> static void bamDoan(Gat* gat, int i) {
        QTest::mouseClick(gat, Qt::LeftButton, {}, gat->khungDoan(i).center().toPoint());
    }
};

}  // namespace trangthu
