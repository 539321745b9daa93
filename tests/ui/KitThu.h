#pragma once
// Small helpers for the kit's view tests.
#include "support/ChupThu.h"

#include <QColor>
#include <QWidget>

namespace kitthu {

// `tren` drawn over `duoi` (source-over), as the card's border lies over its fill.
inline QColor phu(const QColor& tren, const QColor& duoi) {
    const qreal at = tren.alphaF(), ad = duoi.alphaF();
    const qreal a = at + ad * (1 - at);
    if (a <= 0) return QColor(0, 0, 0, 0);
    const auto kenh = [&](qreal t, qreal d) { return (t * at + d * ad * (1 - at)) / a; };
    return QColor::fromRgbF(kenh(tren.redF(), duoi.redF()), kenh(tren.greenF(), duoi.greenF()),
                            kenh(tren.blueF(), duoi.blueF()), a);
}

// Lays a view out `rong` wide at the height it asks for at that width.
inline void datRong(QWidget& w, int rong) {
    w.ensurePolished();
    const int cao = w.hasHeightForWidth() ? w.heightForWidth(rong) : w.sizeHint().height();
    w.resize(rong, cao);
}

// The view at the size it asks for.
inline void datTuNhien(QWidget& w) {
    w.ensurePolished();
    w.resize(w.sizeHint());
}

// The widget's frame in the coordinates of `goc`.
inline QRect khungTrong(const QWidget* w, const QWidget* goc) {
    return QRect(w->mapTo(goc, QPoint(0, 0)), w->size());
}

}  // namespace kitthu
