// The main window itself with the real pages, on an X server of the test's own: every page at the
// window's smallest, first and a large size, in both languages (each reached by a language change
// in the shown window) and both schemes, signed in with long texts. No text is shorter than its
// height for its width, nothing overlaps, switches open in their state, the page scrolls to its
// last card and bottom margin, and the glass stays behind it all.
#include <QGuiApplication>
#include <QLayout>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TrangSongThu.h"
#include "pages/DsThongBao.h"
#include "pages/TaoTrang.h"
#include "support/ChayTrenX.h"
#include "ui/CongTac.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/VungTrang.h"

namespace {

using testsupport::spinUntil;

// An account whose every text runs long.
ThongTin thongTinDai() {
    const QString dai = QStringLiteral("Nguyễn Hoàng Minh Anh của đội Brisnel Phương Nam số một");
    ThongTin t;
    t.ten = dai;
    t.handle = QStringLiteral("minh_anh_brisnel_phuong_nam_doi_so_mot_2026");
    t.hang = ThongTin::Hang{1234, 98765};
    t.level = ThongTin::Level{87, 0.66};
    t.kc = 98765432.5;
    t.chuaDoc = 3;
    for (int i = 0; i < 4; ++i)
        t.thongBao.append(
            {QString::number(i),
             QStringLiteral("Sự kiện mùa đông đã mở: đăng nhập mỗi ngày để nhận quà, đánh boss cùng đội và "
                            "leo hạng trước khi mùa giải khép lại vào cuối tháng này. ")
                 .repeated(i % 2 + 1),
             QStringLiteral("2026-12-16T05:06:07Z"), std::nullopt});
    t.boss =
        ThongTin::Boss{QStringLiteral("Ignis, Chúa tể Lửa Vĩnh Hằng của Vực Sâu Phương Bắc"), true,
                       QStringLiteral("2026-12-16T05:00:00Z"), QStringLiteral("2026-12-17T05:00:00Z"), std::nullopt};
    t.sapToi = {{QStringLiteral("Giải đấu mùa đông toàn quốc dành cho mọi cấp độ người chơi"),
                 QStringLiteral("2026-12-20T12:00:00Z"), std::nullopt},
                {dai, QStringLiteral("2026-12-24T12:00:00Z"), std::nullopt}};
    ThongTin::HoSo h;
    h.congKhai = true;
    h.ngay = 30;
    h.tongPhut = 9000;
    h.theoGame = {{QStringLiteral("The Elder Scrolls V: Skyrim Special Edition Anniversary Upgrade"), 6000, 40, 144},
                  {QStringLiteral("Hades"), 3000, 12, std::nullopt}};
    t.hoSo = h;
    return t;
}

class CuaSoTrangCon : public trangthu::TrangSongThu {
protected:
    QTemporaryDir thuMuc;

    // The main window with the real pages of the hub, in the fixture's scheme, shown.
    std::unique_ptr<CuaSoChinh> moCuaSo() {
        CuaSoChinh::TuyChon tc;
        tc.fileLuu = thuMuc.filePath("cua-so.ini");
        auto w = std::make_unique<CuaSoChinh>(*khay, dh, tc);
        cheDo.ganVao(w.get());
        w->view()->datTaoTrang(nhaMayTrang(*khay, boiCanh()));
        w->show();
        return w;
    }

    // Every case of the shown window: each language (changed in the window, which rebuilds its
    // whole content), each scheme and three sizes. `truocCo` runs before the window takes its
    // size, `moi` once it has it, with the case's name ("vi-sang-900x540") and scheme.
    void moiCach(CuaSoChinh& w, const std::function<void()>& truocCo,
                 const std::function<void(const QString&, GiaoDien::CheDo)>& moi) {
        const QSize coCuaSo[] = {{900, 540}, {1080, 640}, {1400, 900}};
        for (const char* ngon : {"vi", "en"}) {
            NgonNgu::datCaiDat(QString::fromLatin1(ngon));
            dh.tangLan();
            lang();
            for (const GiaoDien::CheDo cs : {GiaoDien::CheDo::sang, GiaoDien::CheDo::toi}) {
                cheDo.datEp(cs);
                for (const QSize& co : coCuaSo) {
                    if (truocCo) truocCo();
                    w.resize(co);
                    ASSERT_TRUE(spinUntil([&] { return w.size() == co; }));
                    moi(QStringLiteral("%1-%2-%3x%4")
                            .arg(QLatin1String(ngon), cs == GiaoDien::CheDo::sang ? "sang" : "toi")
                            .arg(co.width())
                            .arg(co.height()),
                        cs);
                }
            }
        }
    }

    // Lets layouts and posted work settle, as the event loop does between two frames.
    static void lang() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // No two widgets of one layout (its nested layouts included) overlap.
    static void kiemChong(QLayout* lo, const QString& ten) {
        QList<QWidget*> ds;
        const std::function<void(QLayout*)> gom = [&](QLayout* l) {
            for (int i = 0; i < l->count(); ++i) {
                QLayoutItem* it = l->itemAt(i);
                if (QWidget* w = it->widget(); w && !w->isHidden())
                    ds.append(w);
                else if (QLayout* con = it->layout())
                    gom(con);
            }
        };
        gom(lo);
        for (int i = 0; i < ds.size(); ++i)
            for (int j = i + 1; j < ds.size(); ++j)
                EXPECT_FALSE(ds[i]->geometry().intersects(ds[j]->geometry()))
                    << ten.toStdString() << ": " << ds[i]->metaObject()->className() << " over "
                    << ds[j]->metaObject()->className();
    }

    // Every visible widget under `goc` is at least as high as its width needs, lies inside its
    // parent, and the widgets of one layout do not overlap.
    static void kiemCay(QWidget* goc, const QString& ten) {
        for (QWidget* d : goc->findChildren<QWidget*>()) {
            if (!d->isVisibleTo(goc) || d->isWindow()) continue;
            const int can = d->hasHeightForWidth() ? d->heightForWidth(d->width()) : d->minimumSizeHint().height();
            EXPECT_GE(d->height(), can) << ten.toStdString() << ": " << d->metaObject()->className() << " "
                                        << d->width() << " wide";
            if (QWidget* cha = d->parentWidget(); cha && cha->layout() && cha->layout()->indexOf(d) >= 0) {
                EXPECT_TRUE(cha->rect().contains(d->geometry()))
                    << ten.toStdString() << ": " << d->metaObject()->className() << " outside "
                    << cha->metaObject()->className();
            }
            if (d->layout()) kiemChong(d->layout(), ten);
        }
    }

    // The page at its width and whole height, scrolled to its end.
    static void kiemTrang(CuaSoChinh& w, const QString& ten) {
        VungTrang* vung = w.view()->vungTrang();
        QWidget* trang = vung->trang();
        ASSERT_TRUE(trang);
        const QSize khung = vung->viewport()->size();
        EXPECT_EQ(trang->width(), VungTrang::rongTrang(khung.width())) << ten.toStdString();
        EXPECT_LE(trang->width(), 704);
        EXPECT_EQ(trang->pos(), QPoint(28, 22)) << ten.toStdString();
        kiemCay(trang, ten);
        // A page opens with its switches already showing their state, not sliding to it.
        for (const CongTac* ct : trang->findChildren<CongTac*>())
            EXPECT_EQ(ct->viTri(), ct->bat() ? 1 : 0) << ten.toStdString();
        // The last card ends inside the page.
        int day = 0;
        for (QWidget* c : trang->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(trang)) day = std::max(day, c->geometry().bottom() + 1);
        EXPECT_LE(day, trang->height()) << ten.toStdString();

        const int caoNoi = 22 + trang->height() + 28;
        EXPECT_EQ(vung->widget()->height(), std::max(caoNoi, khung.height())) << ten.toStdString();
        QScrollBar* thanh = vung->verticalScrollBar();
        EXPECT_EQ(thanh->isVisible(), caoNoi > khung.height()) << ten.toStdString();
        thanh->setValue(thanh->maximum());
        const int duoi = trang->mapTo(vung->viewport(), QPoint(0, trang->height())).y();
        if (caoNoi > khung.height()) {
            EXPECT_EQ(duoi, khung.height() - 28) << ten.toStdString();
        }
        thanh->setValue(0);
    }
};

TEST_F(CuaSoTrangCon, DISABLED_EveryPageWhole) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    phucVuAnh();
    traLoi(thongTinDai());
    khaythu::ghiToken(khaythu::tokenMau);
    tao();
    ASSERT_TRUE(spinUntil([&] { return khay->taiKhoan()->moi() && !khay->taiKhoan()->anh().isNull(); }));
    ASSERT_TRUE(spinUntil([&] { return khay->cauHinh().has_value(); }));
    chayDen(2);

    const std::unique_ptr<CuaSoChinh> cuaSo = moCuaSo();
    CuaSoChinh& w = *cuaSo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));

    const Trang moiTrang[] = {Trang::tongQuan, Trang::doMay, Trang::dich, Trang::bang, Trang::taiKhoan, Trang::chung};
    const QString thuMucAnh = qEnvironmentVariable("QUORVEL_PNG_DIR");
    moiCach(w, nullptr, [&](const QString& tenCach, GiaoDien::CheDo cs) {
        for (const Trang t : moiTrang) {
            dh.datTrang(t);
            lang();
            const QString ten = tenCach + QLatin1Char('-') + QString::number(int(t));
            SCOPED_TRACE(ten.toStdString());
            kiemTrang(w, ten);
            // The window's own parts too: the top bar and the sidebar.
            kiemCay(w.view()->thanhTren(), ten);
            const QImage anh = w.grab().toImage();
            // Glass behind the page column's empty side: light in the light scheme.
            const QWidget* trang = w.view()->trangHien();
            const QPoint canh = trang->mapTo(&w, QPoint(trang->width() + 10, 0));
            const QColor nen = anh.pixelColor(canh.x(), w.height() / 2);
            EXPECT_EQ(nen.lightness() > 128, cs == GiaoDien::CheDo::sang) << ten.toStdString();
            if (!thuMucAnh.isEmpty()) anh.save(thuMucAnh + QStringLiteral("/cua-so-") + ten + QStringLiteral(".png"));
        }
    });
}

// Notifications that wrap onto three lines among one-line ones: the page ends right under its
// buttons at every size, in both languages and schemes, as soon as it opens and after it is
// scrolled through, and the scroll bar's range is the page's.
TEST_F(CuaSoTrangCon, DISABLED_AccountPageEndsUnderItsLastRow) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    phucVuAnh();
    ThongTin t = thongTinDai();
    t.thongBao.clear();
    const QString dai = QStringLiteral(
        "Sự kiện mùa đông đã mở: đăng nhập mỗi ngày để nhận quà, đánh boss cùng đội và "
        "leo hạng trước khi mùa giải khép lại vào cuối tháng này; quà tặng thêm cho "
        "những ai hoàn thành nhiệm vụ tuần sớm nhất.");
    for (int i = 0; i < 25; ++i)
        t.thongBao.append({QString::number(i),
                           i % 3 == 1 ? dai : QStringLiteral("Bạn có lời mời kết bạn mới số %1").arg(i),
                           QStringLiteral("2026-12-16T05:06:07Z"), std::nullopt});
    // Texts as the service may send them: an override it never closes, a line separator, a
    // right-to-left name, and a megabyte without a space.
    t.thongBao[3].noiDung = QStringLiteral("A\u202EGNP.exe đã gửi bạn một tệp\u2028dòng hai");
    t.thongBao[6].noiDung = QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D") + QStringLiteral(" mời bạn vào đội");
    t.thongBao[9].noiDung = QString(1 << 20, QLatin1Char('x'));
    // Line breaks at a text's ends, which make no line of their own.
    t.thongBao[2].noiDung += QStringLiteral("\u2028");
    t.thongBao[5].noiDung = QStringLiteral("\r\n\u2029") + t.thongBao[5].noiDung + QStringLiteral("\n \n");
    traLoi(t);
    khaythu::ghiToken(khaythu::tokenMau);
    tao();
    ASSERT_TRUE(spinUntil([&] { return khay->taiKhoan()->moi() && !khay->taiKhoan()->anh().isNull(); }));
    chayDen(2);

    const std::unique_ptr<CuaSoChinh> cuaSo = moCuaSo();
    CuaSoChinh& w = *cuaSo;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));

    // How far the page runs on below its last visible section, and the scroll bar's range
    // against the page's own height.
    const auto kiem = [&](const QString& ten) {
        VungTrang* vung = w.view()->vungTrang();
        QWidget* trang = vung->trang();
        ASSERT_TRUE(trang);
        int day = 0;
        for (QWidget* c : trang->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(trang)) day = std::max(day, c->geometry().bottom() + 1);
        EXPECT_EQ(trang->height(), day) << ten.toStdString();
        const int caoNoi = 22 + trang->height() + 28;
        EXPECT_EQ(vung->verticalScrollBar()->maximum(), std::max(0, caoNoi - vung->viewport()->height()))
            << ten.toStdString();
    };
    moiCach(
        w, [&] { dh.datTrang(Trang::tongQuan); },
        [&](const QString& ten, GiaoDien::CheDo) {
            dh.datTrang(Trang::taiKhoan);
            lang();
            SCOPED_TRACE(ten.toStdString());
            kiem(ten + QStringLiteral(" opened"));
            // Scrolled to the end a little less than a screen at a time, so every row is drawn on
            // the way.
            QScrollBar* thanh = w.view()->vungTrang()->verticalScrollBar();
            const int buoc = std::max(60, w.view()->vungTrang()->viewport()->height() - 60);
            for (int v = 0; v < thanh->maximum(); v += buoc) {
                thanh->setValue(v);
                lang();
            }
            thanh->setValue(thanh->maximum());
            lang();
            kiem(ten + QStringLiteral(" scrolled"));
            // Every row has been drawn: the rows with line breaks at their ends are as high as a
            // row of one line.
            const DsThongBao* ds = w.view()->vungTrang()->trang()->findChild<DsThongBao*>();
            ASSERT_TRUE(ds);
            for (const qsizetype i : {2, 5}) {
                EXPECT_EQ(ds->khungDong(i).height(), ds->khungDong(0).height()) << i;
            }
            if (const QString thuMucAnh = qEnvironmentVariable("QUORVEL_PNG_DIR"); !thuMucAnh.isEmpty()) {
                // At scale 2, as a high-density screen shows it.
                const auto luu = [&](const QString& ten2) {
                    QImage anh(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
                    anh.setDevicePixelRatio(2);
                    anh.fill(Qt::transparent);
                    w.render(&anh);
                    anh.save(thuMucAnh + ten2 + ten + QStringLiteral(".png"));
                };
                luu(QStringLiteral("/cua-so-tai-khoan-cuoi-"));
                thanh->setValue(ds->mapTo(w.view()->vungTrang()->widget(), QPoint(0, 0)).y() - 40);
                lang();
                luu(QStringLiteral("/cua-so-tai-khoan-thong-bao-"));
                thanh->setValue(0);
                lang();
                luu(QStringLiteral("/cua-so-tai-khoan-dau-"));
            }
        });
}


TEST(CuaSoTrang, EveryPageWholeInTheRealWindowAtEverySize) {
    testsupport::chayTrenX(QStringLiteral("CuaSoTrangCon.DISABLED_EveryPageWhole"), 560000);
}

TEST(CuaSoTrang, AccountPageEndsUnderItsLastRowWithNotificationsOnSeveralLines) {
    testsupport::chayTrenX(QStringLiteral("CuaSoTrangCon.DISABLED_AccountPageEndsUnderItsLastRow"), 560000);
}

}  // namespace
