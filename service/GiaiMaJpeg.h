#pragma once
// A JPEG avatar decoded at the smallest of libjpeg's scales (1/8 to 1) that still covers the
// avatar, a row at a time into its shrunk centre square, then turned upright as its Exif block
// says. A progressive picture, or one whose components come in scans of their own, keeps all its
// coefficients whatever the scale (2 bytes a pixel and component): it is refused when they would
// pass what the decoder may hold (GiaiMaAnh::boNhoGiaiMa), which libjpeg's memory limit enforces.
// A picture whose bytes end where only its end marker is missing is read as libjpeg reads it.
#include <QByteArray>
#include <QImage>

namespace GiaiMaJpeg {

// As GiaiMaAnh::doc, for bytes that start as a JPEG.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaJpeg
