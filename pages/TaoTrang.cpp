#include "pages/TaoTrang.h"

#include "pages/TrangBang.h"
#include "pages/TrangChung.h"
#include "pages/TrangDich.h"

QWidget* taoTrang(Trang trang, const BoiCanhTrang& bc, QWidget* chua) {
    switch (trang) {
    case Trang::dich:
        return new TrangDich(bc, chua);
    case Trang::bang:
        return new TrangBang(bc, chua);
    case Trang::chung:
        return new TrangChung(bc, chua);
    default:
        return nullptr;
    }
}
