#pragma once
// The kit's fonts: Noto Sans for text, Material Icons for symbols. Sizes are points
// (device-independent pixels).
#include <QFont>
#include <QString>

namespace GiaoDien {

// `caiFont` makes Noto Sans the application font where present and makes the symbol
// font known; call it once at start (the helpers below also call it).
void caiFont();
// The text font at `co` points and a weight (QFont::Weight); `tracking` is extra letter
// spacing in points.
QFont font(qreal co, int trongLuong = QFont::Normal, qreal tracking = 0);
// The symbol font's family; `caiFont` makes it known.
const QString& hoKyHieu();

}  // namespace GiaoDien
