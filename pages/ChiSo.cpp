/*
 * Stacks two drawn texts, the value over its label, and keeps no copy of either: the getters read
 * back what the children hold.
 */
#include "pages/ChiSo.h"

#include <QVBoxLayout>

#include "pages/BoKhongLe.h"
#include "ui/ChuVe.h"

ChiSo::ChiSo(const QString& nhan, const QString& giaTri, QWidget* parent) : QWidget(parent) {
    setFixedWidth(rong);
    giaTri_ = new ChuVe(giaTri, 17, QFont::DemiBold, &GiaoDien::Kinh::chu);
    nhan_ = new ChuVe(nhan, 10, QFont::Medium, &GiaoDien::Kinh::chuNhat);
    auto* cot = boKhongLe<QVBoxLayout>(this, 2);
    cot->addWidget(giaTri_);
    cot->addWidget(nhan_);
}

QString ChiSo::nhan() const {
    return nhan_->chu();
}

QString ChiSo::giaTri() const {
    return giaTri_->chu();
}

// Only the value has a setter; the label stays as built.
void ChiSo::setGiaTri(const QString& giaTri) {
    giaTri_->setChu(giaTri);
}
