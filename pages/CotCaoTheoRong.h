#pragma once
// A column of wrapped lines inside a row: its height follows the width the row gives it, so the
// card around it takes the height all of its lines need.
#include <QVBoxLayout>
#include <QWidget>

#include "pages/BoKhongLe.h"

inline QWidget* cotCaoTheoRong(QVBoxLayout*& bo, int khoang) {
    auto* w = new QWidget;
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    bo = boKhongLe<QVBoxLayout>(w, khoang);
    return w;
}
