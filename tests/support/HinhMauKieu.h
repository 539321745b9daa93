#pragma once
// Pictures in the variants a decoder must take and Qt's writers cannot make: JPEG in every coding
// (progressive, a scan per component, arithmetic, grey, Adobe's CMYK, any sampling), with an Exif
// orientation or without its end marker; PNG in every colour type and depth; a WebP with an Exif
// chunk; a PNG whose image data runs on past its rows. Each is the two-colour picture of HinhMau,
// written a row at a time with the formats' own libraries; with HinhMau's grain (8-bit samples
// only), noise that makes it take about as many bytes as a photo.
#include "support/HinhMau.h"

namespace testsupport {

struct KieuJpeg {
    int ngang = 2, doc = 2;  // the luma's sampling factors: 2 × 2 is 4:2:0, 1 × 1 is 4:4:4
    bool luyTien = false;    // progressive, libjpeg's own scans
    bool quetRieng = false;  // sequential, each component in a scan of its own
    bool xam = false;        // grey: the colours' red alone
    bool cmyk = false;       // CMYK stored inverted, with Adobe's marker
    bool soHoc = false;      // arithmetic coding
    bool thieuCuoi = false;  // the end marker left out
    int huong = 0;           // the Exif orientation written (big-endian when even); 0: no Exif
    int thuaKb = 0;          // about that many kB of APP15 segments, which decoders pass over
};
QByteArray jpegKieu(const HinhMau& h, const KieuJpeg& k);

// A PNG of colour type `loai` (PNG_COLOR_TYPE_*) and `bit` bits a sample: greys from the colours'
// red; a palette of the two colours; with `trongSuot`, the background colour keyed transparent.
QByteArray pngKieu(const HinhMau& h, int loai, int bit, bool xenKe = false, bool trongSuot = false);

// An 8-bit RGBA PNG whose compressed image data runs on with `thua` zero bytes past its last
// row, ending in a whole stream and end chunk, or, with `cat`, cut short inside that data.
QByteArray pngThua(const HinhMau& h, qint64 thua, bool cat);

// The TIFF block of an Exif segment naming orientation `huong`, in Intel order or Motorola's.
QByteArray exifHuong(int huong, bool intel);

// A still WebP put in the extended form with an EXIF chunk naming orientation `huong`.
QByteArray webpExif(const QByteArray& webp, int huong);

}  // namespace testsupport
