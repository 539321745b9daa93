#include "pages/MucThongBao.h"

#include <QVBoxLayout>

#include "core/NgonNgu.h"
#include "pages/BoSat.h"
#include "pages/NutThongBao.h"
#include "pages/TrangTaiKhoan.h"
#include "ui/TieuDeNho.h"

MucThongBao::MucThongBao(QWidget* parent) : QWidget(parent) {
    cot_ = boSat<QVBoxLayout>(this, 12);
    tieuDe_ = new TieuDeNho(NgonNgu::chon("THÔNG BÁO MỚI", "NEW NOTIFICATIONS"));
    cot_->addWidget(tieuDe_);
}

QString MucThongBao::duongCua(const ThongTin::ThongBao& tb) {
    if (tb.link && !tb.link->isEmpty()) return *tb.link;
    return QStringLiteral("/tai-khoan?muc=thong-bao");
}

void MucThongBao::datDs(const QList<ThongTin::ThongBao>& ds) {
    while (dong_.size() > ds.size()) delete dong_.takeLast();
    while (dong_.size() < ds.size()) {
        auto* nut = new NutThongBao;
        connect(nut, &NutThongBao::mo, this, &MucThongBao::mo);
        cot_->addWidget(nut);
        dong_.append(nut);
    }
    for (qsizetype i = 0; i < ds.size(); ++i)
        dong_[i]->dat(ds.at(i).noiDung, TrangTaiKhoan::gioNgay(ds.at(i).luc), duongCua(ds.at(i)));
}
