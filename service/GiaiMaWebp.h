#pragma once
// A WebP avatar cut to its centre square and scaled by libwebp while it decodes, an animation
// from its first frame alone. That frame is found in the file without listing the others and is
// decoded into its place on the avatar, never onto a canvas at full size. What libwebp holds whole
// is counted first, as it allocates it: a lossless picture keeps all its pixels (4 bytes each, or
// packed by a palette of 16 colours or fewer) and a lossy one with alpha two alpha planes and the
// pixels of the plane's own lossless stream, each with the transforms' data and the tables of its
// Huffman groups (NhomWebp); past GiaiMaAnh::boNhoGiaiMa it is refused.
#include <QByteArray>
#include <QImage>

namespace GiaiMaWebp {

// As GiaiMaAnh::doc, for bytes that start as a WebP file.
QImage doc(const QByteArray& than, int canh);

// The bytes doc holds at its peak besides `than`, the avatar among them; -1 when the file cannot
// be read.
long long boNho(const QByteArray& than, int canh);

}  // namespace GiaiMaWebp
