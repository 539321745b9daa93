// The main window and its content: navigation, the top bar's texts, the sidebar, the page area
// and the window's own size rules; rendered at scale 2 in both schemes and languages.
#include "KitThu.h"
#include "app/KhayGia.h"

#include "core/NgonNgu.h"
#include "support/ChupThu.h"
#include "support/SyncWait.h"
#include "service/TaiKhoan.h"
#include "ui/CheDoMau.h"
#include "ui/CuaSoChinh.h"
#include "ui/ChuVe.h"
#include "ui/CuaSoChinhView.h"
#include "ui/NutTron.h"
#include "ui/VienPc.h"
#include "ui/VienSuKien.h"
#include "ui/VungTrang.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace khaythu;

namespace {

class CuaSoThu : public KhayThu {
protected:
    DieuHuong dh;
    CheDoMau cheDo{nullptr};
    QTemporaryDir thuMuc;

    void TearDown() override {
        NgonNgu::datCaiDat(QStringLiteral("auto"));
        KhayThu::TearDown();
    }

    std::unique_ptr<CuaSoChinh> taoCuaSo(int choLuuMs = 500) {
        CuaSoChinh::TuyChon tc;
        tc.fileLuu = thuMuc.filePath("cua-so.ini");
        tc.choLuuMs = choLuuMs;
        auto w = std::make_unique<CuaSoChinh>(*khay, dh, tc);
        cheDo.ganVao(w.get());
        return w;
    }

    static QImage chup(QWidget& w) { return testsupport::veThu(w, GiaoDien::CheDo::toi); }

    // A page of many long wrapped paragraphs, far taller than the window.
    static QWidget* trangDai(QWidget* chua) {
        auto* t = new QWidget(chua);
        auto* lo = new QVBoxLayout(t);
        lo->setContentsMargins(0, 0, 0, 0);
        lo->setSpacing(12);
        for (int i = 0; i < 14; ++i) {
            auto* c = new ChuVe(QStringLiteral("Một đoạn giải thích dài để xuống dòng nhiều lần. ").repeated(6), 12);
            c->setXuongDong(true);
            lo->addWidget(c);
        }
        return t;
    }

    // Every paragraph of the page has the height its width needs and lies below the one before.
    static void kiemDoan(const QWidget* trang) {
        int truoc = -1;
        for (const ChuVe* c : trang->findChildren<ChuVe*>()) {
            EXPECT_GE(c->height(), c->heightForWidth(c->width()));
            EXPECT_GT(c->y(), truoc);
            truoc = c->geometry().bottom();
        }
        EXPECT_LE(truoc, trang->height());
    }
};

TEST(CuaSoChinhView, MachinePillTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Truong {
        std::optional<double> cpu, gpu;
        QString chu;
    };
    const QList<Truong> cacCa{
        {45.5, 60.4, QStringLiteral("CPU 46° · GPU 60°")},
        {std::nullopt, std::nullopt, QStringLiteral("CPU – · GPU –")},
        {-0.5, 71.0, QStringLiteral("CPU -1° · GPU 71°")},
        {nan, std::numeric_limits<double>::infinity(), QStringLiteral("CPU – · GPU –")},
        {1e19, -9.3e18, QStringLiteral("CPU – · GPU –")},
        {9e18, std::nullopt, QStringLiteral("CPU 9000000000000000000° · GPU –")},
    };
    for (const Truong& t : cacCa) {
        SoDo d;
        d.cpuDo = t.cpu;
        d.gpuDo = t.gpu;
        EXPECT_EQ(CuaSoChinhView::chuNhiet(d), t.chu);
    }
    EXPECT_EQ(CuaSoChinhView::chuNhiet(std::nullopt), QString());
    EXPECT_EQ(CuaSoChinhView::tenMayNgan(QStringLiteral("Mac Mac mini")), QStringLiteral("mini"));
    EXPECT_EQ(CuaSoChinhView::tenMayNgan(QStringLiteral("Mac Bàn của Lan")), QStringLiteral("Bàn của Lan"));
}

TEST(MucRay, LabelShrinksOnlyWhenWiderThanTheRow) {
    const QFontMetricsF fm(GiaoDien::font(11, QFont::DemiBold));
    // A label just over 88 wide still fits the 92-point row at its own size.
    QString vua = QStringLiteral("Màn phụ");
    while (fm.horizontalAdvance(vua) <= 88) vua += QLatin1Char('i');
    ASSERT_LE(fm.horizontalAdvance(vua), MucRay::rong);
    EXPECT_EQ(MucRay::coChu(vua), 11);
    const QString dai = QStringLiteral("A much too long row label");
    EXPECT_NEAR(MucRay::coChu(dai), std::max(8.8, 11 * MucRay::rong / fm.horizontalAdvance(dai)), 1e-9);
    EXPECT_DOUBLE_EQ(MucRay::coChu(dai + dai), 8.8);
}

TEST_F(CuaSoThu, SidebarRowsSelectTheirPagesAndOneIsMarked) {
    NgonNgu::datCaiDat(QStringLiteral("en"));
    tao();
    auto w = taoCuaSo();
    w->show();
    CuaSoChinhView* v = w->view();
    ASSERT_EQ(v->hang().size(), 4);
    QStringList nhan;
    for (MucRay* r : v->hang()) nhan.append(r->chu());
    EXPECT_EQ(nhan, (QStringList{"Overview", "Mac stats", "Quick translate", "2nd screen"}));

    const auto soDanhDau = [&] {
        int n = v->oTaiKhoan()->chon() ? 1 : 0;
        for (MucRay* r : v->hang()) n += r->chon();
        return n;
    };
    const Trang trangHang[] = {Trang::tongQuan, Trang::doMay, Trang::dich, Trang::bang};
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(v->hang()[i], Qt::LeftButton);
        EXPECT_EQ(dh.trang(), trangHang[i]);
        EXPECT_TRUE(v->hang()[i]->chon());
        EXPECT_EQ(soDanhDau(), 1);
    }
    QTest::mouseClick(v->oTaiKhoan(), Qt::LeftButton);
    EXPECT_EQ(dh.trang(), Trang::taiKhoan);
    EXPECT_TRUE(v->oTaiKhoan()->chon());
    EXPECT_EQ(soDanhDau(), 1);

    // Hover fills a row that is not chosen; the chosen row keeps its own fill.
    MucRay* chon = v->hang()[0];
    MucRay* khac = v->hang()[1];
    QTest::mouseClick(chon, Qt::LeftButton);
    const QPointF goc(6, 6);
    const QColor chonTruoc = testsupport::diem(testsupport::veThu(*chon, GiaoDien::CheDo::toi), goc.x(), goc.y());
    const QColor khacTruoc = testsupport::diem(testsupport::veThu(*khac, GiaoDien::CheDo::toi), goc.x(), goc.y());
    kitthu::troVao(*chon);
    kitthu::troVao(*khac);
    EXPECT_TRUE(khac->dangHover());
    EXPECT_EQ(testsupport::diem(testsupport::veThu(*chon, GiaoDien::CheDo::toi), goc.x(), goc.y()), chonTruoc);
    EXPECT_NE(testsupport::diem(testsupport::veThu(*khac, GiaoDien::CheDo::toi), goc.x(), goc.y()), khacTruoc);
    kitthu::roiRa(*khac);
    EXPECT_FALSE(khac->dangHover());

    // The gear leads to the general page, which no sidebar item marks.
    ThanhTren* tt = v->thanhTren();
    EXPECT_EQ(tt->banhRang()->toolTip(), QStringLiteral("General"));
    QTest::mouseClick(tt->banhRang(), Qt::LeftButton);
    EXPECT_EQ(dh.trang(), Trang::chung);
    EXPECT_EQ(soDanhDau(), 0);
    // The event pill stands only while there is an event.
    EXPECT_TRUE(tt->vienSuKien()->isHidden());
    tt->datSuKien(ThanhTren::SuKien{QStringLiteral("Boss Ignis · 12:00"), true});
    EXPECT_FALSE(tt->vienSuKien()->isHidden());
    EXPECT_TRUE(tt->vienSuKien()->nong());
    tt->datSuKien(std::nullopt);
    EXPECT_TRUE(tt->vienSuKien()->isHidden());
    // The machine pill leads to the stats page.
    QTest::mouseClick(tt->vienPc(), Qt::LeftButton);
    EXPECT_EQ(dh.trang(), Trang::doMay);
}

TEST_F(CuaSoThu, PageIsKeptForTheSamePageAndBuiltAnewOtherwise) {
    tao();
    auto w = taoCuaSo();
    CuaSoChinhView* v = w->view();
    int dung = 0;
    v->datTaoTrang([&](Trang, QWidget* chua) {
        ++dung;
        return new QWidget(chua);
    });
    QPointer<QWidget> dau = v->trangHien();
    EXPECT_EQ(dung, 1);
    dh.datTrang(Trang::tongQuan);
    EXPECT_EQ(v->trangHien(), dau.data());
    dh.datTrang(Trang::dich);
    dh.datTrang(Trang::tongQuan);
    EXPECT_EQ(dung, 3);
    // Old views go once control is back in the event loop (a page's own control may have asked).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dau.isNull());

    // A rebuild makes every view anew, texts in the language now in force, on the same page.
    NgonNgu::datCaiDat(QStringLiteral("vi"));
    QPointer<MucRay> hangCu = v->hang()[0];
    dh.tangLan();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hangCu.isNull());
    EXPECT_EQ(v->hang()[0]->chu(), QStringLiteral("Tổng quan"));
    EXPECT_EQ(dh.trang(), Trang::tongQuan);
    EXPECT_EQ(dung, 4);
}

TEST_F(CuaSoThu, AccountBoxLabelAndUnreadDot) {
    NgonNgu::datCaiDat(QStringLiteral("en"));
    tao();
    auto w = taoCuaSo();
    w->show();
    OTaiKhoan* o = w->view()->oTaiKhoan();
    EXPECT_EQ(o->nhan(), QStringLiteral("Sign in"));
    EXPECT_TRUE(o->tenAnh().isEmpty());

    o->datTaiKhoan(true, std::nullopt, {});
    EXPECT_EQ(o->nhan(), QStringLiteral("Account"));
    o->datTaiKhoan(true, QStringLiteral("Linh"), {});
    EXPECT_EQ(o->nhan(), QStringLiteral("Linh"));
    EXPECT_EQ(o->tenAnh(), QStringLiteral("Linh"));
    o->datTaiKhoan(true, QString(), {});
    EXPECT_TRUE(o->nhan().isEmpty());

    // The dot comes with the hub's unread count, one or many alike.
    const QPointF cham = o->khungCham().center();
    EXPECT_NE(chup(*o).pixelColor((cham * 2).toPoint()), GiaoDien::hong);
    ThongTin tt;
    tt.chuaDoc = 1;
    khay->taiKhoanDoi(tt);
    EXPECT_EQ(chup(*o).pixelColor((cham * 2).toPoint()), GiaoDien::hong);
    tt.chuaDoc = 250;
    khay->taiKhoanDoi(tt);
    EXPECT_EQ(chup(*o).pixelColor((cham * 2).toPoint()), GiaoDien::hong);
    // Its top-trailing corner stands 2 beyond the avatar's.
    EXPECT_EQ(o->khungCham().right(), o->khungAnh().right() + 2);
    EXPECT_EQ(o->khungCham().top(), o->khungAnh().top() - 2);
    EXPECT_EQ(o->khungCham().width(), 11);
}

TEST_F(CuaSoThu, WindowClosedToTheTrayCatchesUpWhenShownAgain) {
    NgonNgu::datCaiDat(QStringLiteral("en"));
    tao();
    auto w = taoCuaSo();
    w->show();
    w->hide();
    OTaiKhoan* o = w->view()->oTaiKhoan();
    const QPointF cham = o->khungCham().center();
    ThongTin tt;
    tt.chuaDoc = 3;
    khay->taiKhoanDoi(tt);
    // Nobody sees it: left as it was.
    EXPECT_NE(chup(*o).pixelColor((cham * 2).toPoint()), GiaoDien::hong);
    w->show();
    EXPECT_EQ(chup(*o).pixelColor((cham * 2).toPoint()), GiaoDien::hong);
}

TEST_F(CuaSoThu, WindowSizePageColumnAndRememberedGeometry) {
    tao();
    {
        auto w = taoCuaSo();
        EXPECT_EQ(w->size(), QSize(1080, 640));
        EXPECT_EQ(w->minimumSize(), QSize(900, 540));
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        w->show();
        for (const int rong : {900, 1400}) {
            w->resize(rong, 640);
            QCoreApplication::processEvents();
            const QWidget* trang = w->view()->trangHien();
            const QRect r(trang->mapTo(w.get(), QPoint()), trang->size());
            // Sidebar 104, its rule 1, then the page's own margins of 28 and 22.
            EXPECT_EQ(r.left(), 104 + 1 + 28) << rong;
            EXPECT_EQ(r.top(), 78 + 1 + 22) << rong;
            EXPECT_EQ(r.width(), 704) << rong;
        }
        // The edges resize; the middle does not.
        EXPECT_EQ(w->canhTai(QPoint(2, 300)), Qt::LeftEdge);
        EXPECT_EQ(w->canhTai(QPoint(w->width() - 1, w->height() - 1)), Qt::RightEdge | Qt::BottomEdge);
        EXPECT_EQ(w->canhTai(QPoint(400, 300)), Qt::Edges());
        w->setGeometry(40, 50, 1000, 600);
        w->close();  // hidden, kept
        EXPECT_FALSE(w->isVisible());
    }
    auto lai = taoCuaSo();
    EXPECT_EQ(lai->geometry(), QRect(40, 50, 1000, 600));
}

// A drag is many moves: the geometry is written once the window has been still, and at once when
// it hides or goes.
TEST_F(CuaSoThu, GeometryIsWrittenWhenTheWindowRestsHidesOrGoes) {
    tao();
    const QString file = thuMuc.filePath("cua-so.ini");
    // What the file on disk holds, read through a copy: another settings object on the same
    // path would see the window's unwritten values.
    const auto daLuu = [&] {
        const QString banSao = thuMuc.filePath("ban-sao.ini");
        QFile::remove(banSao);
        if (!QFile::copy(file, banSao)) return QByteArray();
        return QSettings(banSao, QSettings::IniFormat).value(CuaSoChinh::tenLuu).toByteArray();
    };
    const auto keo = [](CuaSoChinh& w) {
        for (int i = 0; i < 20; ++i) {
            w.move(100 + 10 * i, 80);
            QCoreApplication::processEvents();
        }
    };
    {
        // A window that never rests writes nothing while it moves.
        auto w = taoCuaSo(std::numeric_limits<int>::max());
        w->show();
        keo(*w);
        EXPECT_FALSE(QFile::exists(file));
        w->hide();
        QFile::remove(file);
    }
    auto w = taoCuaSo();
    w->show();
    keo(*w);
    ASSERT_TRUE(testsupport::spinUntil([&] { return daLuu() == w->saveGeometry(); }));

    w->move(300, 90);
    w->resize(1000, 600);
    w->hide();
    EXPECT_EQ(daLuu(), w->saveGeometry());

    w->show();
    w->move(320, 100);
    QCoreApplication::processEvents();
    const QByteArray cuoi = w->saveGeometry();
    w.reset();
    EXPECT_EQ(daLuu(), cuoi);
}

TEST_F(CuaSoThu, PageLaidOutWholeAtItsWidthAndScrolledToItsEnd) {
    tao();
    auto w = taoCuaSo();
    CuaSoChinhView* v = w->view();
    v->datTaoTrang([](Trang, QWidget* chua) { return trangDai(chua); });
    w->resize(900, 540);
    w->show();
    QCoreApplication::processEvents();
    VungTrang* vung = v->vungTrang();
    QWidget* trang = v->trangHien();
    EXPECT_EQ(trang->width(), 704);
    kiemDoan(trang);
    // Taller than the area: it scrolls down to the page's end and its bottom margin.
    QScrollBar* thanh = vung->verticalScrollBar();
    ASSERT_TRUE(thanh->isVisible());
    thanh->setValue(thanh->maximum());
    const int day = trang->mapTo(vung->viewport(), QPoint(0, trang->height())).y();
    EXPECT_EQ(day, vung->viewport()->height() - 28);

    // The scroll bar lies clear of the window's resize strips and takes presses at its very end.
    const QRect khung(thanh->mapTo(w.get(), QPoint()), thanh->size());
    for (const QPoint& p : {khung.topLeft(), khung.topRight(), khung.bottomLeft(), khung.bottomRight()})
        EXPECT_EQ(w->canhTai(p), Qt::Edges()) << p.x() << "," << p.y();
    thanh->setValue(0);
    QTest::mouseClick(thanh, Qt::LeftButton, {}, QPoint(thanh->width() / 2, thanh->height() - 4));
    EXPECT_GT(thanh->value(), 0);

    // A page that grows later is laid out again at its new height.
    const int truoc = trang->height();
    trang->findChildren<ChuVe*>().first()->setChu(QStringLiteral("Dòng thêm. ").repeated(80));
    ASSERT_TRUE(testsupport::spinUntil([&] { return trang->height() > truoc; }));
    kiemDoan(trang);

    // For a capture the page is laid out at its whole height too, without a scroll bar.
    CuaSoChinhView chup(*khay, dh, true);
    chup.datTaoTrang([](Trang, QWidget* chua) { return trangDai(chua); });
    chup.setAttribute(Qt::WA_DontShowOnScreen);
    chup.resize(1080, 700);
    chup.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(chup.vungTrang()->verticalScrollBar()->isVisible());
    EXPECT_GT(chup.trangHien()->height(), 700);
    kiemDoan(chup.trangHien());
}

TEST_F(CuaSoThu, BackgroundStaysThroughARebuildOfAShownWindow) {
    tao();
    auto w = taoCuaSo();
    cheDo.datEp(GiaoDien::CheDo::toi);
    w->show();
    QCoreApplication::processEvents();
    const QPoint o(600, 400);
    const QColor truoc = chup(*w).pixelColor(o * 2);
    ASSERT_EQ(truoc.alpha(), 255);
    // A language change (or the same language chosen again) rebuilds everything in the window.
    for (const char* ngon : {"en", "en"}) {
        NgonNgu::datCaiDat(QString::fromLatin1(ngon));
        dh.tangLan();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(chup(*w).pixelColor(o * 2), truoc);
    }
}

TEST_F(CuaSoThu, RenderedInBothSchemesAndLanguages) {
    tao();
    chayDen(2);  // a reading for the machine pill
    struct Truong {
        GiaoDien::CheDo cs;
        const char* ngonNgu;
    };
    for (const Truong t : {Truong{GiaoDien::CheDo::sang, "vi"}, Truong{GiaoDien::CheDo::toi, "vi"},
                           Truong{GiaoDien::CheDo::sang, "en"}, Truong{GiaoDien::CheDo::toi, "en"}}) {
        NgonNgu::datCaiDat(QString::fromLatin1(t.ngonNgu));
        cheDo.datEp(t.cs);
        dh.tangLan();
        auto w = taoCuaSo();
        w->show();
        ThongTin tt;
        tt.chuaDoc = 2;
        khay->taiKhoanDoi(tt);
        const QString ten = QStringLiteral("cua-so-") + QString::fromLatin1(t.ngonNgu);
        const QImage anh = testsupport::veThu(*w, t.cs, ten);
        // The rules under the top bar and beside the sidebar, over the background.
        const QColor nen = anh.pixelColor(2 * 300, 2 * 78 - 4);
        const QColor ke = anh.pixelColor(2 * 300, 2 * 78 + 1);
        EXPECT_NE(nen, ke);
        EXPECT_NE(anh.pixelColor(2 * 104 + 1, 2 * 300), anh.pixelColor(2 * 104 - 3, 2 * 300));
        // The chosen row (the overview) is filled with the chosen colour over the background.
        const QPoint hang1 = w->view()->hang()[0]->mapTo(w.get(), QPoint(4, 34)) * 2;
        EXPECT_NE(anh.pixelColor(hang1), anh.pixelColor(hang1 + QPoint(0, 2 * 80)));
        // The glass shows through the page area too: light in the light scheme, dark in the dark one.
        for (const QColor& c : {nen, anh.pixelColor(2 * 600, 2 * 400)})
            EXPECT_EQ(c.lightness() > 128, t.cs == GiaoDien::CheDo::sang) << ten.toStdString();
        w.reset();
    }
}

}  // namespace
