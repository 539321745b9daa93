/*
 * Shows one named symbol in a fixed-size box. Setters repaint on a real change, and the colour is
 * looked up at each paint, so a new scheme applies at the next one.
 */
#include "ui/KyHieuVe.h"

#include <QPainter>

#include <cmath>

KyHieuVe::KyHieuVe(const QString& ten, qreal co, int trongLuong, QColor GiaoDien::Kinh::*mau, qreal rong,
                   QWidget* parent)
    : QWidget(parent), ten_(ten), co_(co), trongLuong_(trongLuong), mau_(mau), rong_(rong) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KyHieuVe::setTen(const QString& ten) {
    if (ten == ten_) return;
    ten_ = ten;
    update();
}

void KyHieuVe::setMau(QColor GiaoDien::Kinh::*mau) {
    if (mau == mau_) return;
    mau_ = mau;
    update();
}

void KyHieuVe::setMauRieng(std::optional<QColor> mau) {
    if (mau == mauRieng_) return;
    mauRieng_ = mau;
    update();
}

QColor KyHieuVe::mauHienTai() const {
    // The widget's own colour wins; setMau shows no effect until setMauRieng clears it.
    return mauRieng_ ? *mauRieng_ : GiaoDien::kinh(GiaoDien::cheDo(this)).*mau_;
}

QSize KyHieuVe::sizeHint() const {
    const qreal o = GiaoDien::kichKyHieu(co_);
    // Follows the size, not the name, so setTen needs no new layout.
    return {int(std::ceil(rong_ > 0 ? rong_ : o)), int(std::ceil(o))};
}

void KyHieuVe::paintEvent(QPaintEvent*) {
    QPainter p(this);
    GiaoDien::veKyHieu(p, QRectF(rect()), ten_, co_, trongLuong_, mauHienTai());
}
