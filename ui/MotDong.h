#pragma once
// What a one-line view draws of a text: every line break (the newline family and the Unicode
// line and paragraph separators) becomes a space, and a very long text is cut, at a character
// boundary, to more than any line can show, with an ellipsis where it was cut; so a view never
// shapes megabytes to draw one line.
#include <QString>

class QFont;

namespace MotDong {

// More characters than the widest one-line view shows.
inline constexpr qsizetype toiDa = 1000;

QString chu(const QString& s, qsizetype gioiHan = toiDa);

// `s` cut at its end to `rong` in `font`, the "…" right after its last letter; a run isolated
// from the words around it (FSI…PDI) is cut inside, so it stays isolated and cannot reorder them.
QString catRong(const QString& s, const QFont& font, qreal rong);

}  // namespace MotDong
