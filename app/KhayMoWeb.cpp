// The hub opening an address in the browser.
#include "app/Khay.h"

#include "service/TaiKhoan.h"

void Khay::mo(const QString& diaChi) {
    taiKhoan_->moWeb(diaChi);
}
