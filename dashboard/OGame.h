#pragma once
// The game tile: the running game with its play-time counter; else the track playing; else a
// break header over the maker's logo.
#include "dashboard/BoiCanhO.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

class OGame {
public:
    void veGame(QPainter& p, const QRectF& r, const BoiCanhO& o);

private:
    // The small logo filled with the brand gradient, for one size and scale.
    QImage logoTo_;
    QSizeF logoCo_;
};
