#pragma once
// Which way up a picture is shown, as its Exif block says (a camera stores the picture as its
// sensor saw it and names the turn that shows it upright), and that turn applied to an avatar.
// The centre square of a turned or mirrored picture is the centre square of the picture turned
// or mirrored alike, so the turn is applied to the avatar once it is decoded.
#include <QImage>

#include <cstddef>

namespace HuongAnh {

// The orientation (1 to 8, Exif's numbering) in the TIFF structure `d` of `n` bytes: the payload
// of a JPEG's Exif segment after "Exif\0\0", or of a WebP's EXIF chunk (with or without that
// prefix). 1 (as stored) when it names none, or the structure is broken; only the first IFD is
// read, and nothing outside the `n` bytes.
int docExif(const unsigned char* d, size_t n);

// `anh`, a square, as shown under orientation `huong`.
QImage xoay(const QImage& anh, int huong);

}  // namespace HuongAnh
