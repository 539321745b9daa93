// What a tick repaints in the open main window: only the views whose content changed, never the
// glass drawn anew.
#include "KhayGia.h"

#include "pages/TaoTrang.h"
#include "pages/TrangTongQuan.h"
#include "ui/CheDoMau.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/NenKinh.h"
#include "ui/ThanhDo.h"
#include "ui/ThanhTren.h"
#include "ui/VienPc.h"
#include "ui/VongDo.h"

#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace khaythu;

namespace {

// Every paint event a widget of one window gets, with the region it repaints in the window's
// coordinates.
struct SoVe : QObject {
    struct Lan {
        QString loai;
        QRegion vung;
    };
    QList<Lan> lan;
    QRegion tatCa() const {
        QRegion r;
        for (const Lan& l : lan) r += l.vung;
        return r;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            lan.append({QString::fromLatin1(w->metaObject()->className()),
                        static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(w->window(), QPoint(0, 0)))});
        }
        return false;
    }
};

QRect khung(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

class VeLaiThu : public KhayThu {
protected:
    DieuHuong dh;
    CheDoMau cheDo{nullptr};
    QTemporaryDir thuMuc;
    std::unique_ptr<CuaSoChinh> w;

    void TearDown() override {
        w.reset();
        KhayThu::TearDown();
    }

    // The window on a page, shown, with its first readings drawn and nothing left moving.
    void moCuaSo(Trang trang) {
        tao();
        CuaSoChinh::TuyChon tc;
        tc.fileLuu = thuMuc.filePath("cua-so.ini");
        w = std::make_unique<CuaSoChinh>(*khay, dh, tc);
        cheDo.ganVao(w.get());
        BoiCanhTrang bc;
        bc.cheDo = &cheDo;
        bc.dh = &dh;
        w->view()->datTaoTrang(nhaMayTrang(*khay, bc));
        dh.datTrang(trang);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get(), 30000));
        chayDen(4);
        yen();
    }

    // Lets every pending repaint and every ring's slide finish.
    void yen() {
        ASSERT_TRUE(testsupport::spinUntil([&] {
            for (const VongDo* v : w->findChildren<VongDo*>())
                if (std::abs(v->phanDangVe() - VongDo::phanDay(v->doC())) > 1e-9) return false;
            return true;
        }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    NenKinh* nen() const { return w->findChild<NenKinh*>(); }
};

TEST_F(VeLaiThu, TicksWithTheSameReadingsRepaintNothing) {
    for (const Trang trang : {Trang::tongQuan, Trang::doMay}) {
        SCOPED_TRACE(int(trang));
        moCuaSo(trang);
        SoVe so;
        qApp->installEventFilter(&so);
        chayDen(8);
        yen();
        qApp->removeEventFilter(&so);
        for (const SoVe::Lan& l : so.lan) ADD_FAILURE() << qPrintable(l.loai) << " repainted";
        TearDown();
        SetUp();
    }
}

TEST_F(VeLaiThu, ANewReadingRepaintsOnlyWhatShowsIt) {
    // Only the processor's temperature and load move.
    kichBan->tao = [](int lan) {
        SoDo d = KichBanDo::docMau();
        if (lan >= 3) {
            d.cpuDo = 71.0;
            d.cpuTai = 64.0;
        }
        return d;
    };
    moCuaSo(Trang::tongQuan);
    auto* trang = w->findChild<TrangTongQuan*>();
    ASSERT_NE(trang, nullptr);
    const int nenTruoc = nen()->soLanVe();
    SoVe so;
    qApp->installEventFilter(&so);
    chayDen(6);
    yen();
    qApp->removeEventFilter(&so);

    const QRegion doi = QRegion(khung(trang->vongCpu())) + khung(w->view()->thanhTren()->vienPc());
    ASSERT_FALSE(so.lan.isEmpty());
    EXPECT_TRUE((so.tatCa() - doi).isEmpty()) << "repainted outside the ring and the pill";
    EXPECT_FALSE(so.tatCa().intersects(khung(trang->vongGpu())));
    EXPECT_FALSE(so.tatCa().intersects(khung(trang->thanhRam())));
    // The glass under them is copied back, not drawn again.
    EXPECT_EQ(nen()->soLanVe(), nenTruoc);
    EXPECT_EQ(trang->vongCpu()->doC(), 71.0);
}

}  // namespace
