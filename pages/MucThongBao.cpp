#include "pages/MucThongBao.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "core/Luat.h"
#include "core/NgonNgu.h"
#include "pages/BoKhongLe.h"
#include "pages/NutThongBao.h"
#include "ui/TieuDeNho.h"

MucThongBao::MucThongBao(QWidget* parent) : QWidget(parent) {
    cot_ = boKhongLe<QVBoxLayout>(this, 12);
    tieuDe_ = new TieuDeNho(NgonNgu::chon("THÔNG BÁO MỚI", "NEW NOTIFICATIONS"));
    cot_->addWidget(tieuDe_);
}

QString MucThongBao::gioNgay(const QString& luc) {
    const std::optional<QDateTime> t = ISO8601DateFormatter::doc(luc);
    if (!t) return luc;
    return t->toLocalTime().toString(QStringLiteral("HH:mm · dd/MM"));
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
        dong_[i]->dat(ds.at(i).noiDung, gioNgay(ds.at(i).luc), ds.at(i).duongMo());
}
