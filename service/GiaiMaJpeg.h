#pragma once
// A JPEG avatar decoded at the smallest of libjpeg's scales (1/8 to 1) that still covers the
// avatar, a row at a time into its shrunk centre square. A progressive picture keeps all its
// coefficients whatever the scale (2 bytes a pixel and component): it is refused when they would
// pass GiaiMaAnh::boNhoToiDa, which libjpeg's memory limit enforces.
#include <QByteArray>
#include <QImage>

namespace GiaiMaJpeg {

// As GiaiMaAnh::doc, for bytes that start as a JPEG.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaJpeg
