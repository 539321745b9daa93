#pragma once
// The shapes the board's painters share: arcs counted clockwise, strokes, rounded cards, a
// colour at another opacity, and a ring's geometry inside its tile, which the ring painter, the
// kept track under it and the region drawn again all work from.
#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace HinhBang {

QColor voiAlpha(QColor c, int a);

// Qt counts arc angles counter-clockwise; the board counts them clockwise from the right.
QPainterPath cung(const QRectF& vuong, double batDau, double quet);

void net(QPainter& p, const QPainterPath& path, const QBrush& mau, double day, Qt::PenCapStyle dau,
         Qt::PenJoinStyle noi = Qt::MiterJoin);

QPainterPath theBo(const QRectF& r, double banKinh);

// How far a ring's glow reaches beyond its stroke's middle line: half the widest glow stroke and
// room for its smoothing. The glow layer and the region drawn again both keep to it.
double haoRa(double lw);

// A ring's geometry inside its content rectangle.
struct Vong {
    double u = 0, lw = 0, v = 0, s = 0, a0 = 0, A = 0;
    QRectF S;
};
// Full circles when `vongTron`, else an open dial.
Vong hinhVong(const QRectF& r, bool vongTron);

}  // namespace HinhBang
