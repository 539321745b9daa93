#include "main/App.h"

#include "app/CongDich.h"
#include "app/NhatKy.h"
#include "app/PhimTat.h"
#include "app/ThongBaoMac.h"
#include "assistant/CuaSoVessa.h"
#include "capture/ChupDelegate.h"
#include "core/GoiMang.h"
#include "core/Luat.h"
#include "core/ViecCham.h"
#include "core/NgonNgu.h"
#include "dashboard/CuaSoBang.h"
#include "dashboard/model/ManHinhQt.h"
#include "measure/CamBien.h"
#include "pages/TaoTrang.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/DesktopSettingsPanels.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/Ed25519CodeSignature.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/GetaddrinfoResolver.h"
#include "platform/linux/QtSystemProxy.h"
#include "platform/linux/HwmonSmc.h"
#include "platform/linux/LibarchiveUnpacker.h"
#include "platform/linux/LibsecretStore.h"
#include "platform/linux/LinuxGpuStats.h"
#include "platform/linux/LinuxHostStats.h"
#include "platform/linux/LinuxKeyWatch.h"
#include "platform/linux/LinuxMachineIdentity.h"
#include "platform/linux/LinuxNetworkAddresses.h"
#include "platform/linux/LinuxNetworkCounters.h"
#include "platform/linux/LinuxRunningApps.h"
#include "platform/linux/MprisPlayers.h"
#include "platform/linux/OpenFileLimit.h"
#include "platform/linux/PortalColorScheme.h"
#include "platform/linux/PortalGlobalHotKey.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/SessionBusInstance.h"
#include "platform/linux/SysHardwareReport.h"
#include "platform/linux/X11Compositor.h"
#include "platform/linux/X11FrontWindow.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "platform/linux/X11WindowGround.h"
#include "platform/linux/X11WindowStates.h"
#include "platform/linux/XcbHelpers.h"
#include "platform/linux/XTestKeyPoster.h"
#include "platform/linux/XdgLoginItem.h"
#include "service/BiMat.h"
#include "service/CapNhat.h"
#include "service/MayChu.h"
#include "translate/DichNhanh.h"
#include "ui/CheDoMau.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/GiaoDien.h"
#include "ui/IconKhay.h"
#include "ui/MenuMuc.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThreadPool>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace App {

bool laCheDoChup(const QStringList& thamSo) {
    if (thamSo.size() < 2) return false;
    const QString& cheDo = thamSo.at(1);
    return cheDo.startsWith(QStringLiteral("--chup")) || cheDo == QStringLiteral("--dich") ||
           cheDo == QStringLiteral("--xin-ma-thu");
}

std::shared_ptr<BiMat> biMatMacDinh() {
    return std::make_shared<BiMat>(std::make_shared<LibsecretStore>(), BiMat::fileMacDinh());
}

std::unique_ptr<MayChu> mayChuMacDinh(std::shared_ptr<BiMat> biMat) {
    return std::make_unique<MayChu>(std::make_shared<LinuxMachineIdentity>(), std::make_shared<LinuxNetworkAddresses>(),
                                    std::move(biMat));
}

quint16 congWeb() {
    // QUORVEL_WEB_CONG moves the local display server (0: any free port); anything that is not a
    // port number leaves it on its own.
    bool ok = false;
    const uint cong = qEnvironmentVariable("QUORVEL_WEB_CONG").toUInt(&ok);
    return ok && cong <= 65535 ? quint16(cong) : quint16(MayChu::congWeb);
}

Khay::PhuThuoc phuThuocMacDinh() {
    Khay::PhuThuoc pt;
    pt.mayChu = [] { return mayChuMacDinh(biMatMacDinh()); };
    pt.congWeb = congWeb();
    pt.gioiHanMoTa = OpenFileLimit::current();
    pt.thongBao = [] { return std::make_unique<FreedesktopNotifications>(); };
    pt.capNhat = [] {
        CapNhat::MoiTruong mt;
        mt.chuKy =
            std::make_shared<Ed25519CodeSignature>(QByteArray::fromHex(QByteArrayLiteral(QUORVEL_UPDATE_PUBKEY)));
        mt.giaiNen = std::make_shared<LibarchiveUnpacker>();
        return std::make_unique<CapNhat>(std::move(mt));
    };
    pt.camBien = [] {
        auto camBien = std::make_shared<CamBien>(HwmonSmc::open(), std::make_unique<LinuxHostStats>(),
                                                 std::make_unique<LinuxGpuStats>());
        return Khay::MayDo{[camBien] { return camBien->doc(); }, camBien->coSmc()};
    };
    pt.ungDung = std::make_shared<LinuxRunningApps>();
    pt.nhac = std::make_shared<MprisPlayers>();
    pt.demMang = std::make_shared<LinuxNetworkCounters>();
    pt.tuChay = std::make_shared<XdgLoginItem>();
    pt.phanCung = std::make_shared<SysHardwareReport>();
    pt.manHinh = std::make_shared<ManHinhQt>();
    pt.moDiaChi = std::make_shared<DesktopUrlOpener>();
    pt.caiDatHeThong = std::make_shared<DesktopSettingsPanels>();
    pt.cuaSoBang = [trangThai = std::make_shared<X11WindowStates>()](Khay& khay) -> std::unique_ptr<CongBang> {
        return std::make_unique<CuaSoBang>(khay, trangThai);
    };
    pt.dich = [](bool bat, const QString& dichSang) -> std::unique_ptr<CongDich> {
        DichNhanh::MoiTruong mt;
        mt.phim = std::make_shared<LinuxKeyWatch>();
        mt.truyCap = std::make_shared<AtspiAccessibility>();
        mt.phimGia = std::make_shared<XTestKeyPoster>();
        // On X11 other applications' clipboards are read on a connection of their own.
        mt.banTam = std::make_shared<QtPasteboard>(QGuiApplication::platformName() == QStringLiteral("xcb")
                                                       ? std::optional<QByteArray>(qgetenv("DISPLAY"))
                                                       : std::nullopt);
        mt.cuaSoTruoc = std::make_shared<X11FrontWindow>();
        return std::make_unique<DichNhanh>(bat, dichSang, std::move(mt));
    };
    pt.phimTat = [](std::uint32_t maPhim, std::uint32_t boTro, std::function<void()> viec) {
        // X11 grabs the key itself; Wayland asks the desktop portal; elsewhere only the key filter answers.
        std::unique_ptr<GlobalHotKey> heThong;
        const QString nen = QGuiApplication::platformName();
        if (nen == QStringLiteral("xcb"))
            heThong = std::make_unique<X11GlobalHotKey>();
        else if (nen == QStringLiteral("wayland"))
            heThong = std::make_unique<PortalGlobalHotKey>(
                QDBusConnection::sessionBus(), NgonNgu::chon(QStringLiteral("Hỏi Vessa"), QStringLiteral("Ask Vessa")));
        return std::make_unique<PhimTat>(maPhim, boTro, std::move(viec), std::move(heThong));
    };
    return pt;
}

decltype(Khay::PhuThuoc::vessa) vessaMacDinh(CheDoMau* cheDoMau, bool theoCompositor) {
    CuaSoVessa::TuyChon vessa;
    if (theoCompositor)
        vessa.coCompositor = [] {
            return QGuiApplication::platformName() == QStringLiteral("wayland") || X11Compositor::runsForApplication();
        };
    vessa.cheDoMau = cheDoMau;
    vessa.giuTren = [trangThai = std::make_shared<X11WindowStates>()](QWindow* w) {
        trangThai->keepAboveOnAllDesktops(w);
    };
    vessa.toNen = [nen = std::make_shared<X11WindowGround>()](QWindow* w, QColor mau) { nen->setGround(w, mau); };
    return CuaSoVessa::nhaMay(std::move(vessa));
}

ChupDelegate::MoiTruong moiTruongChup() {
    ChupDelegate::MoiTruong mt;
    mt.phuThuoc = [](CheDoMau& cheDo) {
        Khay::PhuThuoc pt = phuThuocMacDinh();
        // Nothing of a run is shown on the desktop, so its panel need not let the desktop through.
        pt.vessa = vessaMacDinh(&cheDo, false);
        return pt;
    };
    mt.biMat = biMatMacDinh;
    mt.mayChu = mayChuMacDinh;
    return mt;
}

// A program that quits soon after start (a capture, a quit from the tray in the first seconds)
// can end while a call into another program (the process scan, the secret store) is still on its
// thread; the program's static data must not go away under it. Such a call gets a moment to
// finish; one that is stuck is left behind.
static int choViecCham(int ma, bool sach) {
    // So is a lookup of the system's proxy that still hangs (`sach` false): Qt's clean-up at exit
    // would wait for the thread that answers it, without a limit.
    if (!ViecCham::ho()->waitForDone(3000) || !sach) {
        std::fflush(stdout);
        std::_Exit(ma);
    }
    return ma;
}

// Whether the X server that DISPLAY names answers. Qt ends the process when it cannot open the
// display it was told to use, so the program asks first.
static bool moDuocX() {
    xcb_connection_t* c = Xcb::connect({});
    if (!c) return false;
    xcb_disconnect(c);
    return true;
}

int main(int argc, char** argv) {
    // Every descriptor the system allows, before any thread starts: the local display server's
    // places are sized to what is left after the rest of the program.
    OpenFileLimit::raise();
    // Large blocks (the dashboard's frames, a few megabytes each, drawn on pool threads) go back
    // to the system when freed rather than staying in a heap per thread, and the threads share
    // two heaps: a resident program keeps what it does not use small.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
    QStringList thamSo;
    for (int i = 0; i < argc; ++i) thamSo.append(QString::fromLocal8Bit(argv[i]));
    // Without a display the program still measures and serves, and captures still draw; it
    // just shows no window. A display that is named but cannot be opened counts as none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        const QString x = qEnvironmentVariable("DISPLAY");
        if (x.isEmpty() || !moDuocX()) {
            if (!x.isEmpty() && !laCheDoChup(thamSo)) {
                const QString dong = NgonNgu::chon(
                    QStringLiteral("Không mở được màn hình ") + x +
                        QStringLiteral(": chạy không cửa sổ, vẫn phục vụ số đo trong mạng nhà."),
                    QStringLiteral("Cannot open display ") + x +
                        QStringLiteral(": running without windows; readings are still served on the home network."));
                std::fputs((dong + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
            }
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);
    GoiMang::datTraTen(std::make_shared<GetaddrinfoResolver>());
    GoiMang::datTraProxy(std::make_shared<QtSystemProxy>());

    // One job and out: no tray, no main window, no single-copy claim.
    if (laCheDoChup(thamSo)) {
        int ma = ChupDelegate::loi;
        {
            ChupDelegate chup(thamSo.mid(1), moiTruongChup());
            chup.khoiDong();
            ma = QApplication::exec();
        }
        const bool sach = GoiMang::dungHet();
        return choViecCham(ma, sach);
    }

    // A second launch brings the running copy's window forward and leaves without a hub.
    const std::unique_ptr<SessionBusInstance> motBan = SessionBusInstance::forSession();
    if (!motBan->claim()) {
        qCInfo(nhatKyApp) << "Another copy runs in this session: it is asked to show its window";
        return 0;
    }

    // The window lets the desktop through only where a compositor draws it.
    const bool trongSuot =
        QGuiApplication::platformName() == QStringLiteral("wayland") ||
        (QGuiApplication::platformName() == QStringLiteral("xcb") && X11Compositor::runsForApplication());
    int ma = 0;
    {
        // Qt's offscreen platform stands for no display at all.
        const bool coManHinh = QGuiApplication::platformName() != QStringLiteral("offscreen");
        AppDelegate delegate(phuThuocMacDinh(), std::make_unique<PortalColorScheme>(), trongSuot, coManHinh);
        QObject::connect(motBan.get(), &SingleInstance::activated, &delegate, &AppDelegate::moCuaSo);
        delegate.khoiDong();
        ma = QApplication::exec();
    }
    const bool sach = GoiMang::dungHet();
    return choViecCham(ma, sach);
}

}  // namespace App

AppDelegate::AppDelegate(Khay::PhuThuoc phuThuoc, std::unique_ptr<ColorScheme> desktop, bool trongSuot, bool coManHinh,
                         QObject* parent)
    : QObject(parent), phuThuoc_(std::move(phuThuoc)), desktop_(std::move(desktop)),
      cheDoMau_(std::make_unique<CheDoMau>(desktop_.get())), trongSuot_(trongSuot), coManHinh_(coManHinh) {}

AppDelegate::~AppDelegate() {
    delete cuaSo_.data();
    menuDong();
    menu_.reset();
    khay_.reset();
}

void AppDelegate::khoiDong() {
    if (!phuThuoc_.vessa) phuThuoc_.vessa = App::vessaMacDinh(cheDoMau_.get(), true);
    khay_ = std::make_unique<Khay>(std::move(phuThuoc_));
    // The icon, made below, is drawn in the scheme this settles.
    cheDoMau_->datCaiDat(khay_->caiDat().giaoDien);

    const QPointer<AppDelegate> self(this);
    khay_->moTaiKhoan = [self] {
        if (!self) return;
        self->dh_.datTrang(Trang::taiKhoan);
        self->moCuaSo();
    };
    if (!coManHinh_) {
        qCInfo(nhatKyApp) << "No display: no tray icon";
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) qCInfo(nhatKyApp) << "The desktop has no system tray: no tray icon";

    statusItem_ = new QSystemTrayIcon(this);
    statusItem_->setToolTip(QStringLiteral("Quorvel"));
    // A click on the icon itself opens the window; the menu is on the other button.
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) moCuaSo();
    });
    veIconKhay();
    dichBat_ = khay_->caiDat().dichBat;
    datMenu();

    connect(khay_.get(), &Khay::chuaDocDoi, this, &AppDelegate::veIconKhay);
    connect(khay_.get(), &Khay::soDoDoi, this, &AppDelegate::capNhatDongTrangThai);
    connect(khay_.get(), &Khay::caiDatDoi, this, [this] {
        if (khay_->caiDat().dichBat == dichBat_) return;
        dichBat_ = khay_->caiDat().dichBat;
        datMenu();
    });
    connect(cheDoMau_.get(), &CheDoMau::cheDoDoi, this, &AppDelegate::veIconKhay);
    statusItem_->show();

    moCuaSo();
    khay_->khoiPhucBang();
}

void AppDelegate::moCuaSo() {
    if (!khay_ || !coManHinh_) return;
    if (!cuaSo_) {
        CuaSoChinh::TuyChon tc;
        tc.trongSuot = trongSuot_;
        cuaSo_ = new CuaSoChinh(*khay_, dh_, tc);
        cheDoMau_->ganVao(cuaSo_);
        cuaSo_->view()->datTaoTrang(taoTrang());
    }
    if (cuaSo_->isMinimized())
        cuaSo_->showNormal();
    else
        cuaSo_->show();
    cuaSo_->raise();
    cuaSo_->activateWindow();
}

CuaSoChinhView::TaoTrang AppDelegate::taoTrang() {
    BoiCanhTrang bc;
    bc.cheDo = cheDoMau_.get();
    bc.dh = &dh_;
    const QPointer<AppDelegate> self(this);
    bc.lamMoi = [self] {
        if (self) self->dh_.tangLan();
    };
    bc.taoLaiMenu = [self] {
        if (self) self->datMenu();
    };
    return nhaMayTrang(*khay_, std::move(bc));
}

QList<MucMenu> AppDelegate::taoMenu() {
    const QPointer<AppDelegate> self(this);
    const auto muc = [](const QString& ten, const QString& phim, std::function<void()> viec) {
        MucMenu m;
        m.ten = ten;
        m.phim = phim;
        m.viec = std::move(viec);
        return m;
    };
    QList<MucMenu> menu;
    menu.append(muc(NgonNgu::chon(QStringLiteral("Mở Quorvel…"), QStringLiteral("Open Quorvel…")),
                    QStringLiteral("Ctrl+O"), [self] {
                        if (self) self->moCuaSo();
                    }));
    MucMenu trangThai;
    trangThai.ten = NgonNgu::chon(QStringLiteral("Đang khởi động…"), QStringLiteral("Starting…"));
    menu.append(trangThai);
    menu.append(MucMenu::nganCach());
    menu.append(muc(NgonNgu::chon(QStringLiteral("Hỏi Vessa"), QStringLiteral("Ask Vessa")) + QStringLiteral("  ⌃⌥R"),
                    QString(), [self] {
                        if (self && self->khay_) self->khay_->moVessa();
                    }));
    MucMenu dich = muc(NgonNgu::chon(QStringLiteral("Bôi đen + Control hai lần để dịch"),
                                     QStringLiteral("Select + double Control to translate")),
                       QString(), [self] {
                           if (!self || !self->khay_) return;
                           if (CongDich* d = self->khay_->dich()) d->datBat(!d->bat());
                       });
    dich.danhDau = khay_ && khay_->dich() && khay_->dich()->bat();
    menu.append(dich);
    MucMenu bang;
    bang.ten = NgonNgu::chon(QStringLiteral("Màn phụ"), QStringLiteral("2nd screen"));
    if (khay_) bang.con = khay_->menuBang();
    menu.append(bang);
    menu.append(MucMenu::nganCach());
    menu.append(muc(NgonNgu::chon(QStringLiteral("Mở velmora"), QStringLiteral("Open velmora")), QString(), [self] {
        if (self && self->khay_) self->khay_->mo(Luat::goc());
    }));
    menu.append(muc(NgonNgu::chon(QStringLiteral("Thoát Quorvel"), QStringLiteral("Quit Quorvel")),
                    QStringLiteral("Ctrl+Q"), [] { QCoreApplication::quit(); }));
    return menu;
}

void AppDelegate::datMenu() {
    // A menu replaced while open no longer holds the ticks.
    menuDong();
    auto menu = std::make_unique<QMenu>();
    MenuMuc::dung(*menu, taoMenu());
    const QList<QAction*> hang = menu->actions();
    dongTrangThai_ = hang.value(1);
    menuBang_ = hang.value(5) ? hang.value(5)->menu() : nullptr;
    connect(menu.get(), &QMenu::aboutToShow, this, &AppDelegate::menuMo);
    connect(menu.get(), &QMenu::aboutToHide, this, &AppDelegate::menuDong);
    if (statusItem_) statusItem_->setContextMenu(menu.get());
    // The old menu may be the one whose item is running this (the translate switch): it goes
    // once that has returned.
    if (menu_) menu_.release()->deleteLater();
    menu_ = std::move(menu);
    capNhatDongTrangThai();
}

void AppDelegate::menuMo() {
    if (!menuDangMo_ && khay_) {
        menuDangMo_ = true;
        khay_->tamDung();
    }
    capNhatDongTrangThai();
    // Displays come and go: the submenu is made again from the displays present now.
    if (menuBang_ && khay_) MenuMuc::dung(*menuBang_, khay_->menuBang());
}

void AppDelegate::menuDong() {
    if (!menuDangMo_) return;
    menuDangMo_ = false;
    if (khay_) khay_->tiepTuc();
}

void AppDelegate::capNhatDongTrangThai() {
    if (!dongTrangThai_ || !khay_) return;
    const auto& soDo = khay_->soDo();
    dongTrangThai_->setText(soDo ? soDo->tomTat()
                                 : NgonNgu::chon(QStringLiteral("Đang khởi động…"), QStringLiteral("Starting…")));
}

void AppDelegate::veIconKhay() {
    if (!statusItem_ || !khay_) return;
    const QImage anh = IconKhay::ve(GiaoDien::logoSm(), khay_->chuaDoc(), cheDoMau_->hienTai() == GiaoDien::CheDo::toi);
    if (anh.isNull()) return;
    statusItem_->setIcon(QIcon(QPixmap::fromImage(anh)));
}
