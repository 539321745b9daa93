#include "pages/TaoTrang.h"

#include "pages/TrangChung.h"

QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua) {
    switch (trang) {
    case Trang::chung:
        return new TrangChung(bc, chua);
    default:
        return nullptr;
    }
}
