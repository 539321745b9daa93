#pragma once
// Small helpers for the kit's view tests.
#include "support/ChupThu.h"

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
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

// The pointer enters or leaves a view.
inline void troVao(QWidget& w) {
    QEnterEvent vao(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&w, &vao);
}

inline void roiRa(QWidget& w) {
    QEvent ra(QEvent::Leave);
    QApplication::sendEvent(&w, &ra);
}

// How many opaque points of a render, in a frame given in points, are close to a colour.
inline int soDiemTrong(const QImage& anh, const QRectF& o, const QColor& mau, int sai = 24) {
    int n = 0;
    for (qreal y = o.top(); y < o.bottom(); y += 0.5)
        for (qreal x = o.left(); x < o.right(); x += 0.5) {
            const QColor c = testsupport::diem(anh, x, y);
            n += c.alpha() > 200 && testsupport::gan(c, mau, sai);
        }
    return n;
}

}  // namespace kitthu
