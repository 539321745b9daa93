#pragma once
// The chart tile: the CPU and GPU temperatures of the last minutes as two filled line graphs on
// a fixed 20 to 100 °C scale, with a caption, a legend and dashed grid lines.
#include "dashboard/BoiCanhO.h"

#include <QRectF>

class QPainter;

void veBieuDo(QPainter& p, const QRectF& r, const BoiCanhO& o);
