#pragma once
// An avatar decoded from the bytes an outside host sent: a raster picture (PNG, JPEG, WebP or
// GIF, told by its first bytes) or nothing. No other reader is ever asked, so a vector picture
// cannot pull in files or addresses of its own. Each format has a decoder of its own that counts
// what its library will hold before it starts, so that the body and its decoding stay within
// boNhoToiDa at their peak; a picture that could not be read within that is refused.
#include <QByteArray>
#include <QImage>

namespace GiaiMaAnh {

// The widest and tallest picture decoded; a larger one is no picture.
constexpr int canhToiDa = 4096;

// The most the body and its decoder may hold together while it reads (a progressive JPEG's
// coefficients, a lossless WebP's pixels), so that the program stays under 32 MB.
constexpr long boNhoToiDa = 28L << 20;
inline long boNhoGiaiMa(const QByteArray& than) {
    return boNhoToiDa - than.size();
}

// The square at the centre of the picture, at most `canh` pixels across, 8 bits a channel: a
// round avatar never shows more than that square. The first frame of an animation. A smaller
// picture is not enlarged. A null image when the bytes are no picture, or one that cannot be
// read within the bounds. Safe on any thread.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaAnh
