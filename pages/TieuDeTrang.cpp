/*
 * Wraps one word-wrapping label in a margin-free column with a small gap below; text reads and
 * writes go straight to the label, which holds the only copy.
 */
#include "pages/TieuDeTrang.h"

#include "ui/ChuVe.h"

#include <QVBoxLayout>

TieuDeTrang::TieuDeTrang(const QString& chu, QWidget* parent) : QWidget(parent) {
    chu_ = new ChuVe(chu, co, QFont::DemiBold, &GiaoDien::Kinh::chu, this);
    chu_->setXuongDong(true);
    auto* bo = new QVBoxLayout(this);
    bo->setContentsMargins(0, 0, 0, duoi);
    bo->setSpacing(0);
    bo->addWidget(chu_);
}

QString TieuDeTrang::chu() const {
    return chu_->chu();
}

void TieuDeTrang::setChu(const QString& chu) {
    chu_->setChu(chu);
}
