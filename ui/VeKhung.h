#pragma once
// The kit's framed shape: a rounded rectangle filled and bordered inside its edge.
#include <QBrush>
#include <QColor>
#include <QRectF>

class QPainter;

namespace GiaoDien {

// Fills a rounded rectangle of corner radius `bo` and strokes its border inside the edge, so
// the border does not grow the shape. A transparent `vien` draws no border.
void veKhung(QPainter& p, const QRectF& khung, qreal bo, const QBrush& nen, const QColor& vien = Qt::transparent,
             qreal netVien = 1);

}  // namespace GiaoDien
