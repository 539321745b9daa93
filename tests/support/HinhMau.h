#pragma once
// Pictures in every form an avatar may come in, written with the formats' own libraries, which
// can write what Qt cannot: 16-bit and interlaced PNG, progressive JPEG without subsampling,
// lossless and animated WebP, GIF with several frames. A picture is one colour with a rectangle of
// another, so that a test sees where a decoder looked; it is made a row at a time where the
// format allows, so that a picture of 4096² costs no more than its bytes.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>

#include <initializer_list>

namespace testsupport {

struct HinhMau {
    QSize co;
    QColor nen;
    QRect o = {};  // drawn in `trong` over `nen`
    QColor trong = {};
    bool van = false;  // WebP and HinhMauKieu only: a grain over it, so that it has thousands of colours
    // WebP only: an alpha that falls from opaque to clear between half the picture's half-side
    // from its centre and its edge, encoded as encoders do by default (not as a palette).
    bool mem = false;
    int them = 0;  // WebP only: that many more colours along its bottom row
};

QByteArray pngMau(const HinhMau& h, int bit = 8, bool xenKe = false);
// 4:4:4 (no subsampling) when `day`, else 4:2:0. `nhieuQuet`: progressive in 568 scans, each
// coefficient of each component alone and refined bit by bit (a valid file; encoders write ten).
QByteArray jpegMau(const HinhMau& h, bool luyTien = false, bool day = true, bool nhieuQuet = false);
QByteArray webpMau(const HinhMau& h, bool khongMat);

// A frame of an animation: its rectangle on the screen, in one colour.
struct KhungMau {
    QRect o;
    QColor mau;
};
// A lossless WebP, all black, whose pixels name `soNhom` Huffman groups in turn (a valid
// file, written bit by bit: no encoder writes so many). With `xa`, the last pixel of the group map
// names group `xa` instead, and the file holds the codes of every group up to it. `khoangNgoai`:
// the map's distance code names a second symbol past its alphabet, which decoders ignore.
QByteArray webpNhieuNhom(QSize co, int soNhom, int xa = -1, bool khoangNgoai = false);
// A lossless WebP, all black, whose stream holds the transforms `loai` (0 predictor, 1 colour, 2
// subtract green, 3 a palette of `soMau` colours) and, with `banDo`, a map of one group, with as
// much data as they may ask for: a pixel for each 4 × 4. With the first two and the map: 0.75
// bytes a pixel.
QByteArray webpBienDoi(QSize co, std::initializer_list<int> loai = {0, 1}, bool banDo = true, int soMau = 256);
// A lossy WebP of one colour whose alpha plane, all clear, is a lossless stream with a predictor:
// one that libwebp keeps 4 bytes a pixel, as a soft alpha, written without encoding one.
QByteArray webpAlphaDuDoan(QSize co);
// WebP frames are lossless; their corners must be at even coordinates.
QByteArray webpDong(QSize man, const QList<KhungMau>& khung);
QByteArray gifMau(QSize man, const QList<KhungMau>& khung, bool xenKe = false);

}  // namespace testsupport
