/*
 * Creates the widget for a navigation page and wraps that in a factory bound to one hub.
 */
#include "pages/TaoTrang.h"

#include "app/Khay.h"
#include "pages/TrangBang.h"
#include "pages/TrangChung.h"
#include "pages/TrangDich.h"
#include "pages/TrangDoMay.h"
#include "pages/TrangTaiKhoan.h"
#include "pages/TrangTongQuan.h"
#include "platform/SettingsPanels.h"

QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua) {
    switch (trang) {
    case Trang::tongQuan: return new TrangTongQuan(bc, chua);
    case Trang::doMay: return new TrangDoMay(bc, chua);
    case Trang::dich: return new TrangDich(bc, chua);
    case Trang::bang: return new TrangBang(bc, chua);
    case Trang::taiKhoan: return new TrangTaiKhoan(bc, chua);
    case Trang::chung: return new TrangChung(bc, chua);
    }
    return nullptr;
}

std::function<QWidget*(Trang trang, QWidget* chua)> nhaMayTrang(Khay& khay, BoiCanhTrang bc) {
    bc.khay = &khay;
    // Whatever the caller put here is dropped, so the action exists only when the hub's panels
    // offer notification settings.
    bc.moCaiDatThongBao = nullptr;
    if (const std::shared_ptr<SettingsPanels> panels = khay.caiDatHeThong();
        panels && panels->hasNotificationSettings())
        bc.moCaiDatThongBao = [panels] { panels->openNotificationSettings(); };
    // The factory owns a copy of the context, and the action in it shares ownership of the panels;
    // the hub is a plain pointer and must outlive both.
    return [bc](Trang trang, QWidget* chua) { return taoTrang(trang, bc, chua); };
}
