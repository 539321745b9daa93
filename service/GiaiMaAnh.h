#pragma once
// An avatar decoded from the bytes an outside host sent: a raster picture (PNG, JPEG, WebP or
// GIF, told by its first bytes) or nothing. No other reader is ever asked, so a vector picture
// cannot pull in files or addresses of its own. Each format has a decoder of its own that never
// holds the picture whole where the format lets it; what a decoder must hold whole (a progressive
// JPEG's coefficients, a lossless WebP's pixels) is counted first, and a picture that could not
// be read within the bound below is refused.
#include <QByteArray>
#include <QImage>

namespace GiaiMaAnh {

// The widest and tallest picture decoded; a larger one is no picture.
constexpr int canhToiDa = 4096;

// The most an avatar may take while it is decoded: the body fetched, which is held meanwhile,
// and what its decoder holds of its own. With the avatar, the allocator's slack and the fetch's
// own buffers the program stays under 32 MB above its resting size.
constexpr long boNhoToiDa = 28L << 20;

// What a decoder may hold of its own while it reads the body `than`.
inline long boNhoGiaiMa(const QByteArray& than) {
    return boNhoToiDa - than.size();
}

// The square at the centre of the picture, at most `canh` pixels across, 8 bits a channel: a
// round avatar never shows more than that square. The first frame of an animation. A smaller
// picture is not enlarged. A null image when the bytes are no picture, or one that cannot be
// read within the bounds. Safe on any thread. The body is let go before the decoder's memory is
// given back, so a caller that hands over the only copy is left holding nothing of it.
QImage doc(QByteArray than, int canh);

}  // namespace GiaiMaAnh
