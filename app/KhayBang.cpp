// The hub's dashboard control: the displays, showing and hiding the board, its style.
#include "app/Khay.h"

#include "app/CongBang.h"
#include "dashboard/model/CongManHinh.h"
#include "dashboard/model/KieuBang.h"

// Keeps the shown board and the saved settings in step: each change edits a copy of caiDat_ and
// hands it to datCaiDat, and khoiPhucBang shows the board again from what was saved, through
// moBang.
QList<ManHinh> Khay::danhSachManHinh() const {
    return pt_.manHinh ? pt_.manHinh->danhSach() : QList<ManHinh>{};
}

// When the saved display is not among those present, nothing is shown and the saved choice stays.
void Khay::khoiPhucBang() {
    if (!caiDat_.bangBat) return;
    for (const ManHinh& m : danhSachManHinh()) {
        if (m.ma == caiDat_.bangMan) {
            moBang(m);
            return;
        }
    }
}

void Khay::moBang(const ManHinh& manHinh) {
    CaiDat c = caiDat_;
    c.bangMan = manHinh.ma;
    datCaiDat(c);
    c.bangBat = true;
    datCaiDat(c);
    if (!cuaSoBang_ && pt_.cuaSoBang) cuaSoBang_ = pt_.cuaSoBang(*this);
    if (!cuaSoBang_) return;
    cuaSoBang_->hienTren(manHinh);
    dat(bangDangHien_, true, &Khay::bangDangHienDoi);
}

void Khay::tatBang() {
    if (cuaSoBang_) cuaSoBang_->an();
    CaiDat c = caiDat_;
    c.bangBat = false;
    datCaiDat(c);
    dat(bangDangHien_, false, &Khay::bangDangHienDoi);
}

void Khay::datMauBang(const QString& ma) {
    CaiDat c = caiDat_;
    c.bangMau = KieuBang::theoMa(ma).ma;
    datCaiDat(c);
}
