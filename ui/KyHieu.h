#pragma once
// The symbol table: the names the windows use for their symbols, to Material Icons glyphs,
// and drawing a symbol by name.
#include <QHash>
#include <QRectF>
#include <QString>

class QBrush;
class QPainter;

namespace GiaoDien {

// Symbols by name ("person.fill", "gearshape", ...). The table maps every name the windows use
// to a glyph of the Material Icons font; an unknown name gives 0 and draws nothing.
const QHash<QString, char32_t>& kyHieuTheoTen();
char32_t maKyHieu(const QString& ten);
// The square a symbol drawn at text size `co` takes: its glyph stands about `co` high.
qreal kichKyHieu(qreal co);
// Draws the symbol centred in `khung` at text size `co`; weights above Normal thicken it.
void veKyHieu(QPainter& p, const QRectF& khung, const QString& ten, qreal co, int trongLuong, const QBrush& mau);

}  // namespace GiaoDien
