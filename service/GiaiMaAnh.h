#pragma once
// An avatar decoded from the bytes an outside host sent: a raster picture (PNG, JPEG,
// WebP or GIF, told by its first bytes) or nothing. No other reader is ever asked, so a vector
// picture cannot pull in files or addresses of its own.
#include <QByteArray>
#include <QImage>

namespace GiaiMaAnh {

// The widest and tallest picture decoded; a larger one is no picture.
constexpr int canhToiDa = 4096;

// The square at the centre of the picture, at most `canh` pixels across, 8 bits a channel: a
// round avatar never shows more than that square, and the full picture is not kept (a 4096²
// picture of 16 bits a channel would hold 128 MB). A smaller picture is not enlarged. A null
// image when the bytes are no picture. Safe on any thread.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaAnh
