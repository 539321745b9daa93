#include "pages/TaoTrang.h"

#include "pages/TrangChung.h"
#include "pages/TrangTaiKhoan.h"

QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua) {
    switch (trang) {
        case Trang::taiKhoan:
            return new TrangTaiKhoan(bc, chua);
        case Trang::chung:
            return new TrangChung(bc, chua);
        default:
            return nullptr;
    }
}
