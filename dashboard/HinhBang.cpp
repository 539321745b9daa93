/*
 * Geometry and stroking helpers that hold no state. The ring's sizes are derived from its tile in
 * one place, so separate painters given the same rectangle and style agree on where the ring lies.
 */
#include "dashboard/HinhBang.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace HinhBang {

QColor voiAlpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

QPainterPath cung(const QRectF& vuong, double batDau, double quet) {
    QPainterPath path;
    // Moving to the arc's start first keeps arcTo from joining it to the path's origin with a
    // straight line.
    path.arcMoveTo(vuong, -batDau);
    path.arcTo(vuong, -batDau, -quet);
    return path;
}

void net(QPainter& p, const QPainterPath& path, const QBrush& mau, double day, Qt::PenCapStyle dau,
         Qt::PenJoinStyle noi) {
    QPen but(mau, day, Qt::SolidLine, dau, noi);
    but.setMiterLimit(10);
    p.strokePath(path, but);
}

QPainterPath theBo(const QRectF& r, double banKinh) {
    QPainterPath path;
    path.addRoundedRect(r, banKinh, banKinh);
    return path;
}

double haoRa(double lw) {
    return 1.6 * lw + 2;
}

Vong hinhVong(const QRectF& r, bool vongTron) {
    Vong g;
    const double w = r.width();
    const double h = r.height();
    const double hT = 0.2 * h;
    const double d = std::min(h - hT, w);
    g.u = (vongTron ? 0.84 : 0.92) * d;
    g.lw = 0.085 * g.u;
    g.v = std::min(0.34 * g.u, hT);
    const double top = std::max(0.0, (h - (vongTron ? 1.06 : 0.93) * g.u - g.v) / 2);
    g.s = g.u - g.lw;
    // Inset by half the stroke, so the stroke's outer edge stays within the square of side u.
    g.S = QRectF(r.left() + (w - g.u) / 2 + g.lw / 2, r.top() + top + g.lw / 2, g.s, g.s);
    // The open dial runs from 135 to 405 degrees, leaving its gap at the bottom.
    g.a0 = vongTron ? -90 : 135;
    g.A = vongTron ? 360 : 270;
    return g;
}

}  // namespace HinhBang
