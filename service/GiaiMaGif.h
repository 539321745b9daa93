#pragma once
// A GIF avatar from its first image alone, read a line at a time into the shrunk centre square of
// its screen (grown to hold the image). What the image leaves of the screen is transparent.
#include <QByteArray>
#include <QImage>

namespace GiaiMaGif {

// As GiaiMaAnh::doc, for bytes that start as a GIF.
QImage doc(const QByteArray& than, int canh);

}  // namespace GiaiMaGif
