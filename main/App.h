#pragma once
// The entry point: chooses the mode from the first argument and runs the application; and the one
// place that knows the concrete Linux implementations the hub and the windows are built from.
#include "app/Khay.h"
#include "app/MucMenu.h"
#include "capture/ChupDelegate.h"
#include "platform/ColorScheme.h"
#include "ui/CheDoMau.h"
#include "ui/CuaSoChinh.h"
#include "ui/CuaSoChinhView.h"
#include "ui/DieuHuong.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class BiMat;
class MayChu;
class QSystemTrayIcon;

namespace App {

int main(int argc, char** argv);

// Whether the arguments (the program path first) select a capture or self-test mode.
bool laCheDoChup(const QStringList& thamSo);

// The hub's dependencies on this system: the Linux services and the local server on 3696
// (QUORVEL_WEB_CONG moves it; 0 takes any free port).
Khay::PhuThuoc phuThuocMacDinh();
// The device secret in the desktop's secret store, and a service client on it.
std::shared_ptr<BiMat> biMatMacDinh();
std::unique_ptr<MayChu> mayChuMacDinh(std::shared_ptr<BiMat> biMat);
// The assistant panel as this system shows it, drawn in `cheDoMau`'s scheme; `theoCompositor`:
// its glass lets the desktop through whenever a compositor draws it, else it never does.
decltype(Khay::PhuThuoc::vessa) vessaMacDinh(CheDoMau* cheDoMau, bool theoCompositor);
// What a capture or self-test run is built from: the hub of a normal launch, with its panels.
ChupDelegate::MoiTruong moiTruongChup();

}  // namespace App

// The normal launch: the hub, the tray icon and its menu, the main window.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `desktop` is the desktop's colour-scheme preference, none where there is none to ask;
    // `trongSuot`: a compositor runs, so the main window may let the desktop through;
    // `coManHinh`: there is a display. Without one the program only measures and serves: no tray
    // icon, main window or dashboard is made, since nobody could see them.
    AppDelegate(Khay::PhuThuoc phuThuoc, std::unique_ptr<ColorScheme> desktop = nullptr, bool trongSuot = false,
                bool coManHinh = true, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch, in order: the hub, the saved appearance, the open-account hook, the tray icon
    // with its menu, the subscriptions, the main window, the dashboard restore.
    void khoiDong();
    // Shows the main window, creating it on first use; brings it to the front.
    void moCuaSo();

    // The tray menu as data, its titles in the language in force now.
    QList<MucMenu> taoMenu();
    // Gives the tray icon a freshly built menu.
    void datMenu();
    // Retitles the status line with the latest reading, or the starting notice.
    void capNhatDongTrangThai();
    // Draws the icon for the unread count and the panel's scheme.
    void veIconKhay();

    Khay* khay() const { return khay_.get(); }
    DieuHuong& dh() { return dh_; }
    CuaSoChinh* cuaSo() const { return cuaSo_; }
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    CheDoMau& cheDoMau() const { return *cheDoMau_; }
    QMenu* menu() const { return menu_.get(); }

private:
    // The pages of the main window's page area.
    CuaSoChinhView::TaoTrang taoTrang();
    void menuMo();
    void menuDong();

    Khay::PhuThuoc phuThuoc_;
    std::unique_ptr<ColorScheme> desktop_;
    std::unique_ptr<CheDoMau> cheDoMau_;
    bool trongSuot_ = false;
    bool coManHinh_ = true;
    std::unique_ptr<Khay> khay_;
    DieuHuong dh_;
    QPointer<CuaSoChinh> cuaSo_;
    QSystemTrayIcon* statusItem_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    QPointer<QAction> dongTrangThai_;
    QPointer<QMenu> menuBang_;
    bool menuDangMo_ = false;
    bool dichBat_ = false;
};
