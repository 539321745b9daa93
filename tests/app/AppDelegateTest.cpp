// The normal launch: the tray menu and its actions, the icon, the main window and the hooks.
#include "KhayGia.h"

#include "main/App.h"
#include "assistant/CuaSoVessa.h"
#include "assistant/VessaView.h"
#include "core/NgonNgu.h"
#include "pages/TrangChung.h"
#include "service/TaiKhoan.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/GiaoDien.h"
#include "ui/NutGat.h"
#include "ui/NutPhang.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

using namespace khaythu;
using testsupport::spinUntil;

namespace {

class AppDelegateThu : public KhayThu {
protected:
    std::unique_ptr<AppDelegate> app;

    void TearDown() override {
        app.reset();
        NgonNgu::datCaiDat(QStringLiteral("auto"));
        KhayThu::TearDown();
    }

    void chay(const QString& ngonNgu, const QString& giaoDien = QStringLiteral("auto")) {
        CaiDat c;
        c.ngonNgu = ngonNgu;
        c.giaoDien = giaoDien;
        c.luu();
        app = std::make_unique<AppDelegate>(phuThuoc());
        app->khoiDong();
        ASSERT_TRUE(spinUntil([&] { return app->khay()->giay() >= 1 && !app->khay()->dangBan(); }));
    }

    QStringList tieuDe(const QMenu& m) const {
        QStringList ds;
        for (QAction* a : m.actions()) ds.append(a->isSeparator() ? QStringLiteral("—") : a->text());
        return ds;
    }
};

// A capture or self-test run builds its hub with the assistant panel a normal launch gives it,
// drawn in the run's scheme.
TEST_F(AppDelegateThu, CaptureRunsGiveTheHubTheAssistantPanel) {
    tao();
    CheDoMau cheDo(nullptr);
    cheDo.datEp(GiaoDien::CheDo::sang);
    const Khay::PhuThuoc pt = App::moiTruongChup().phuThuoc(cheDo);
    ASSERT_TRUE(pt.vessa);
    const std::unique_ptr<CongVessa> panel = pt.vessa(
        *khay->taiKhoan(), [] { return std::optional<QJsonObject>(); }, [] {});
    auto* cuaSo = dynamic_cast<CuaSoVessa*>(panel.get());
    ASSERT_TRUE(cuaSo);
    EXPECT_EQ(GiaoDien::cheDo(cuaSo->view()), GiaoDien::CheDo::sang);
}

TEST_F(AppDelegateThu, TrayMenuInBothLanguages) {
    struct Truong {
        QString ngonNgu;
        QStringList tieuDe;
    };
    const QList<Truong> cacTruong{
        {QStringLiteral("en"),
         {"Open Quorvel…", "Starting…", "—", "Ask Vessa  ⌃⌥R", "Select + double Control to translate", "2nd screen",
          "—", "Open velmora", "Quit Quorvel"}},
        {QStringLiteral("vi"),
         {"Mở Quorvel…", "Đang khởi động…", "—", "Hỏi Vessa  ⌃⌥R", "Bôi đen + Control hai lần để dịch", "Màn phụ", "—",
          "Mở velmora", "Thoát Quorvel"}},
    };
    for (const Truong& t : cacTruong) {
        chay(t.ngonNgu);
        ASSERT_NE(app->menu(), nullptr);
        EXPECT_EQ(app->statusItem()->contextMenu(), app->menu());
        EXPECT_EQ(tieuDe(*app->menu()), t.tieuDe);
        const QList<QAction*> a = app->menu()->actions();
        EXPECT_EQ(a[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        EXPECT_EQ(a[8]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        EXPECT_FALSE(a[1]->isEnabled());
        EXPECT_TRUE(a[4]->isChecked());  // quick translate is on by default
        ASSERT_NE(a[5]->menu(), nullptr);
        EXPECT_FALSE(a[5]->menu()->actions().isEmpty());
        // The main window is shown at launch.
        ASSERT_NE(app->cuaSo(), nullptr);
        EXPECT_TRUE(app->cuaSo()->isVisible());
        app.reset();
        KhayThu::TearDown();
        KhayThu::SetUp();
    }
}

TEST_F(AppDelegateThu, MenuActionsRunThroughTheirQActions) {
    chay(QStringLiteral("en"));
    QMenu* menu = app->menu();
    // Turning quick translate over saves it and gives the icon a new menu with the mark changed.
    menu->actions()[4]->trigger();
    EXPECT_FALSE(dich->bat());
    EXPECT_FALSE(CaiDat::tai().dichBat);
    ASSERT_NE(app->menu(), menu);
    EXPECT_FALSE(app->menu()->actions()[4]->isChecked());
    EXPECT_EQ(app->statusItem()->contextMenu(), app->menu());

    app->menu()->actions()[3]->trigger();
    ASSERT_TRUE(spinUntil([&] { return vessa && vessa->moLan == 1; }));

    app->cuaSo()->hide();
    app->menu()->actions()[0]->trigger();
    EXPECT_TRUE(app->cuaSo()->isVisible());

    app->menu()->actions()[7]->trigger();
    EXPECT_EQ(moDiaChi->opened, QList<QUrl>{QUrl(Luat::goc())});
}

TEST_F(AppDelegateThu, OpeningTheMenuHoldsTheTicksAndRefreshesItsLines) {
    chay(QStringLiteral("en"));
    QMenu* menu = app->menu();
    QAction* trangThai = menu->actions()[1];
    ManHinh m;
    m.so = 1;
    m.ten = QStringLiteral("DELL U2720Q");
    m.ma = QStringLiteral("DELL U2720Q 2560x1440");
    manHinh->ds = {m};

    emit menu->aboutToShow();
    EXPECT_TRUE(app->khay()->dangTamDung());
    EXPECT_EQ(trangThai->text(), QStringLiteral("Starting…"));
    // The displays are those present when the menu opens.
    QMenu* bangMenu = menu->actions()[5]->menu();
    EXPECT_EQ(bangMenu->actions()[0]->text(), m.tenHien());
    emit menu->aboutToHide();
    EXPECT_FALSE(app->khay()->dangTamDung());
    // Each opening makes the submenu anew; the style submenu of the last one goes with it.
    emit menu->aboutToShow();
    emit menu->aboutToHide();
    EXPECT_EQ(bangMenu->findChildren<QMenu*>().size(), 1);

    // The first reading retitles the status line at once.
    while (app->khay()->giay() < 2) testsupport::syncWait(app->khay()->nhip());
    EXPECT_EQ(trangThai->text(), app->khay()->soDo()->tomTat());

    // Unplugged while the menu was closed: gone from the next opening.
    manHinh->ds = {};
    emit menu->aboutToShow();
    EXPECT_TRUE(bangMenu->actions()[0]->isSeparator());
    emit menu->aboutToHide();

    // A menu replaced while open lets the ticks go.
    emit app->menu()->aboutToShow();
    app->datMenu();
    EXPECT_FALSE(app->khay()->dangTamDung());
}

// The icon's colour where the logo is opaque (the middle of the logo's width, half way down).
QColor mauIcon(const QIcon& icon) {
    const QImage a = icon.pixmap(icon.availableSizes().value(0)).toImage();
    for (int x = 0; x < a.width(); ++x)
        if (a.pixelColor(x, a.height() / 2).alpha() == 255) return a.pixelColor(x, a.height() / 2);
    return {};
}

TEST_F(AppDelegateThu, SavedAppearanceHoldsFromTheStartAndTheIconFollowsTheScheme) {
    chay(QStringLiteral("en"), QStringLiteral("toi"));
    EXPECT_EQ(app->cheDoMau().hienTai(), GiaoDien::CheDo::toi);
    EXPECT_EQ(GiaoDien::cheDo(app->cuaSo()->view()), GiaoDien::CheDo::toi);
    EXPECT_EQ(mauIcon(app->statusItem()->icon()), QColor(Qt::white));
    app->cheDoMau().datCaiDat(QStringLiteral("sang"));
    EXPECT_EQ(GiaoDien::cheDo(app->cuaSo()->view()), GiaoDien::CheDo::sang);
    EXPECT_EQ(mauIcon(app->statusItem()->icon()), QColor(Qt::black));
}

TEST_F(AppDelegateThu, OpenAccountHookAndUnreadIcon) {
    chay(QStringLiteral("en"));
    app->cuaSo()->hide();
    ASSERT_TRUE(app->khay()->moTaiKhoan);
    app->khay()->moTaiKhoan();
    EXPECT_EQ(app->dh().trang(), Trang::taiKhoan);
    EXPECT_TRUE(app->cuaSo()->isVisible());

    const int rong = app->statusItem()->icon().availableSizes().value(0).width();
    ThongTin tt;
    tt.chuaDoc = 3;
    app->khay()->taiKhoanDoi(tt);
    // The unread icon is the wider one with the dot.
    const QSize coMoi = app->statusItem()->icon().availableSizes().value(0);
    EXPECT_GT(coMoi.width(), rong);
}

// The general page lives in the window; picking a language with its own control rebuilds the
// window around that control, which must outlive its click.
TEST_F(AppDelegateThu, LanguagePickedOnTheGeneralPageRebuildsTheWindowAndTheMenu) {
    chay(QStringLiteral("en"));
    app->dh().datTrang(Trang::chung);
    TrangChung* trang = app->cuaSo()->findChild<TrangChung*>();
    ASSERT_NE(trang, nullptr);
    const QPointer<TrangChung> cu(trang);
    QMenu* menu = app->menu();
    NutGat* gat = trang->gatNgonNgu();
    QTest::mouseClick(gat, Qt::LeftButton, {}, gat->khungDoan(1).center().toPoint());
    EXPECT_TRUE(NgonNgu::laViet());
    EXPECT_EQ(app->khay()->caiDat().ngonNgu, QStringLiteral("vi"));
    EXPECT_NE(app->menu(), menu);
    EXPECT_EQ(app->menu()->actions().at(8)->text(), QStringLiteral("Thoát Quorvel"));
    // The old content goes once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cu.isNull());
    const QList<TrangChung*> trangs = app->cuaSo()->findChildren<TrangChung*>();
    ASSERT_EQ(trangs.size(), 1);
    EXPECT_TRUE(spinUntil([&] { return trangs.front()->isVisibleTo(app->cuaSo()); }));
}

// The general page's notification button opens the hub's settings panel; a desktop without one
// leaves the button off.
TEST_F(AppDelegateThu, NotificationSettingsOpenTheHubsPanel) {
    for (const bool coPanel : {true, false}) {
        caiDatHeThong->hasNotifications = coPanel;
        chay(QStringLiteral("en"));
        app->dh().datTrang(Trang::chung);
        TrangChung* trang = app->cuaSo()->findChild<TrangChung*>();
        ASSERT_NE(trang, nullptr);
        EXPECT_EQ(trang->nutThongBao()->isEnabled(), coPanel);
        const int truoc = caiDatHeThong->notificationOpenings;
        trang->nutThongBao()->click();
        EXPECT_EQ(caiDatHeThong->notificationOpenings, truoc + (coPanel ? 1 : 0));
        app.reset();
        KhayThu::TearDown();
        KhayThu::SetUp();
    }
}

}  // namespace
