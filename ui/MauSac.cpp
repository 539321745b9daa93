/*
 * Picks the palette for a scheme and builds the three-stop gradients in unit coordinates, so that
 * one gradient fits a shape of any size.
 */
#include "ui/MauSac.h"

namespace GiaoDien {

namespace {

QLinearGradient baDiem(QPointF tu, QPointF den, const QColor& a, const QColor& b, const QColor& c) {
    QLinearGradient g(tu, den);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setStops({{0.0, a}, {0.5, b}, {1.0, c}});
    return g;
}

}  // namespace

const Kinh& kinh(CheDo cs) {
    return cs == CheDo::sang ? kinhSang : kinhToi;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QLinearGradient& gradient() {
    static const QLinearGradient g = baDiem({0, 0}, {1, 1}, g1, g2, g3);
    return g;
}

const QLinearGradient& gradientNgang() {
    static const QLinearGradient g = baDiem({0, 0.5}, {1, 0.5}, g1, g2, g3);
    return g;
}

QLinearGradient gradientNhan(CheDo cs) {
    if (cs == CheDo::sang) return baDiem({0, 0.5}, {1, 0.5}, g1, g2, g3);
    return baDiem({0, 0.5}, {1, 0.5}, QColor(165, 180, 252), QColor(196, 181, 253), QColor(249, 168, 212));
}

// The result keeps QGradient's default logical mode, so its points are painter coordinates: over a
// frame at x 10 and 200 wide, unit x 0.5 lands at 110.
QLinearGradient theoKhung(const QLinearGradient& g, const QRectF& khung) {
    const auto dat = [&](QPointF u) {
        return QPointF(khung.x() + u.x() * khung.width(), khung.y() + u.y() * khung.height());
    };
    QLinearGradient ra(dat(g.start()), dat(g.finalStop()));
    ra.setStops(g.stops());
    ra.setSpread(g.spread());
    return ra;
}

}  // namespace GiaoDien
