/*
 * Turns the service's notifications into list rows and passes a row's click on as its own signal.
 */
#include "pages/MucThongBao.h"

#include <QVBoxLayout>

#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/DsThongBao.h"
#include "ui/TieuDeNho.h"

MucThongBao::MucThongBao(QWidget* parent) : QWidget(parent) {
    auto* cot = boKhongLe<QVBoxLayout>(this, 12);
    tieuDe_ = new TieuDeNho(NgonNgu::chon("THÔNG BÁO MỚI", "NEW NOTIFICATIONS"));
    cot->addWidget(tieuDe_);
    ds_ = new DsThongBao;
    cot->addWidget(ds_);
    connect(ds_, &DsThongBao::mo, this, &MucThongBao::mo);
}

// Builds a full row list on each call; DsThongBao compares it with its own and returns early when
// equal.
void MucThongBao::datDs(const QList<ThongTin::ThongBao>& ds) {
    QList<DsThongBao::Dong> dong;
    dong.reserve(ds.size());
    for (const ThongTin::ThongBao& tb : ds) dong.append({tb.noiDung, tb.luc, tb.duongMo()});
    ds_->datDs(std::move(dong));
}
