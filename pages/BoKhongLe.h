#pragma once
// A box layout flush with its widget's edges, `khoang` between its items: how the pages stack
// their sections and lay out most rows and columns inside their cards.
#include <QWidget>

template <class Bo> Bo* boKhongLe(QWidget* w, int khoang) {
    auto* bo = new Bo(w);
    bo->setContentsMargins(0, 0, 0, 0);
    bo->setSpacing(khoang);
    return bo;
}
