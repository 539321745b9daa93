#pragma once
// A PNG avatar read a row at a time into its shrunk centre square: 16-bit channels are cut to 8
// as they are read, and the passes of an interlaced picture are summed where they fall, so the
// picture is never held whole. Ancillary chunks (text, profiles) are skipped unread, and the
// image data is unpacked only up to its last row.
#include <QByteArray>
#include <QImage>

namespace GiaiMaPng {

// As GiaiMaAnh::doc, for bytes that start as a PNG.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaPng
