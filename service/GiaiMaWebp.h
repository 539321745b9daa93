#pragma once
// A WebP avatar cut to its centre square and scaled by libwebp while it decodes, an animation
// from its first frame alone. That frame is found in the file without listing the others and is
// decoded into its place on the avatar, never onto a canvas at full size. What libwebp holds whole
// is counted first: a lossless picture keeps all its pixels (4 bytes each), a lossy one with alpha
// its alpha plane (up to 2 bytes a pixel), and either builds the tables of every Huffman group its
// lossless stream names (NhomWebp); past GiaiMaAnh::boNhoToiDa it is refused.
#include <QByteArray>
#include <QImage>

namespace GiaiMaWebp {

// As GiaiMaAnh::doc, for bytes that start as a WebP file.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaWebp
