#pragma once
// The clock tile: the snapshot's time and date, and under them the track playing or, when
// nothing plays, how long the computer has been running.
#include "dashboard/BoiCanhO.h"

#include <QRectF>

#include <functional>

class QPainter;

// `giayChay` gives the whole seconds since the computer started; it is asked only when nothing
// plays.
void veGio(QPainter& p, const QRectF& r, const BoiCanhO& o, const std::function<qint64()>& giayChay);
