#pragma once
// An avatar decoded from the bytes an outside host sent: a raster picture (PNG, JPEG,
// WebP or GIF, told by its first bytes) or nothing. No other reader is ever asked, so a vector
// picture cannot pull in files or addresses of its own.
#include <QByteArray>
#include <QImage>

namespace GiaiMaAnh {

// The widest and tallest picture decoded; a larger one is no picture.
constexpr int canhToiDa = 4096;

// The picture, or a null image. Safe on any thread.
QImage doc(const QByteArray& than);

}  // namespace GiaiMaAnh
