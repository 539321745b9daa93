#include "pages/NutDangNhap.h"

#include "core/Chu.h"
#include "service/TaiKhoan.h"
#include "ui/DieuHuong.h"

NutDangNhap::NutDangNhap(DieuHuong* dh, TaiKhoan* taiKhoan, QWidget* parent)
    : NutPhang(Chu::dangNhapVelmora(), true, QString(), parent), dh_(dh), taiKhoan_(taiKhoan) {
    connect(this, &NutPhang::bam, this, [this] { dangNhap(dh_, taiKhoan_); });
}

void NutDangNhap::dangNhap(DieuHuong* dh, TaiKhoan* taiKhoan) {
    // Switching pages may delete the button; only these copies are used afterwards.
    const QPointer<TaiKhoan> tk(taiKhoan);
    if (dh) dh->datTrang(Trang::taiKhoan);
    // Runs on its own: nothing waits for it.
    chay(tk);
}

QCoro::Task<void> NutDangNhap::chay(QPointer<TaiKhoan> taiKhoan) {
    if (!taiKhoan) co_return;
    try {
        co_await taiKhoan->dangNhap();
    } catch (...) {
    }
}
