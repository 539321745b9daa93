#pragma once
// A ring tile (GPU or CPU): the temperature as a thick arc with the number and "°C" inside, the
// load as a thin inner arc and a line under the number, the label and short name under the
// ring. The track under the arcs depends only on the style and the size, so the board draws it
// into its kept image. Each ring keeps its glow on a layer of its own, on whole device pixels of
// the target; a new reading strokes again only the part of the arc that moved.
#include "dashboard/BoiCanhO.h"
#include "dashboard/HinhBang.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

class OVong {
public:
    static void veRanhVong(QPainter& p, const QRectF& r, const KieuBang& k, const std::optional<QColor>& mau);
    // `mau` is the style's fixed ring colour, if any; `t` and `l` the temperature and load.
    void veVong(QPainter& p, const QRectF& r, const std::optional<QColor>& mau, const QString& ten, const QString& phu,
                std::optional<double> t, std::optional<double> l, const BoiCanhO& o);

private:
    // The glow under the temperature arc of `quet` degrees, through the kept layer; false where
    // the painter cannot take the layer (then the glow is stroked directly).
    bool veHao(QPainter& p, const HinhBang::Vong& g, const QColor& mau, double quet);

    struct HaoGiu {
        QImage anh;
        QTransform tf;
        QRectF S;
        double lw = 0, a0 = 0, quet = 0;
        QRgb mau = 0;
    };
    HaoGiu hao_;
};
