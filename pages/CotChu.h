#pragma once
// A column of wrapped lines inside a row: its height follows the width the row gives it, so the
// card around it takes the height all of its lines need.
#include <QVBoxLayout>
#include <QWidget>

inline QWidget* cotChu(QVBoxLayout*& bo, int khoang) {
    auto* w = new QWidget;
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    bo = new QVBoxLayout(w);
    bo->setContentsMargins(0, 0, 0, 0);
    bo->setSpacing(khoang);
    return w;
}
