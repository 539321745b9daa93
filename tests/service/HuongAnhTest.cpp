#include "service/HuongAnh.h"

#include "support/HinhMauKieu.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

int doc(const QByteArray& b) {
    return HuongAnh::docExif(reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size()));
}

// `b` with the 16-bit (or 32-bit) Intel value at `vt` set to `v`.
QByteArray voi(QByteArray b, int vt, quint32 v, int dai = 2) {
    for (int k = 0; k < dai; ++k) b[vt + k] = char((v >> (8 * k)) & 255);
    return b;
}

}  // namespace

// Each orientation is read in either byte order, with or without the JPEG segment's prefix.
TEST(HuongAnhTest, ReadsTheOrientationInEitherOrder) {
    for (int huong = 1; huong <= 8; ++huong) {
        SCOPED_TRACE(huong);
        EXPECT_EQ(doc(exifHuong(huong, true)), huong);
        EXPECT_EQ(doc(exifHuong(huong, false)), huong);
        EXPECT_EQ(doc(QByteArray("Exif\0\0", 6) + exifHuong(huong, true)), huong);
    }
}

// A block that is broken anywhere names no orientation, and nothing past its end is read.
TEST(HuongAnhTest, BrokenBlocksNameNoOrientation) {
    const QByteArray tot = exifHuong(6, true);
    // The IFD at 8: its count at 8, the orientation's entry at 22 (tag, type at 24, count at 26,
    // value at 30).
    const struct {
        const char* ten;
        QByteArray b;
    } cacCa[] = {
        {"empty", {}},
        {"neither byte order", voi(tot, 0, 0x4949 + 1)},
        {"the IFD past the end", voi(tot, 4, quint32(tot.size()), 4)},
        {"the IFD far past the end", voi(tot, 4, 0xfffffff0u, 4)},
        {"more entries than bytes", voi(voi(tot, 8, 0xffff), 22, 0x0113)},
        {"cut inside the orientation's entry", tot.left(30)},
        {"the orientation not a short", voi(tot, 24, 4)},
        {"the orientation with no value", voi(tot, 26, 0, 4)},
        {"orientation 0", voi(tot, 30, 0)},
        {"orientation 9", voi(tot, 30, 9)},
        {"no orientation entry", voi(tot, 22, 0x0113)},
        {"the header alone", tot.left(8)},
    };
    for (const auto& c : cacCa) {
        SCOPED_TRACE(c.ten);
        EXPECT_EQ(doc(c.b), 1);
    }
    // Cut anywhere before the orientation's entry is whole.
    for (qsizetype n = 0; n < 34; ++n) EXPECT_EQ(doc(tot.left(n)), 1) << n;
}

// The avatar turned: a pixel of each corner lands where the orientation shows it.
TEST(HuongAnhTest, TurnsAndMirrorsTheSquare) {
    QImage anh(2, 2, QImage::Format_ARGB32_Premultiplied);
    const QRgb a = 0xff000001, b = 0xff000002, c = 0xff000003, d = 0xff000004;  // a b / c d
    anh.setPixel(0, 0, a);
    anh.setPixel(1, 0, b);
    anh.setPixel(0, 1, c);
    anh.setPixel(1, 1, d);
    const QRgb thay[9][4] = {{},           {a, b, c, d}, {b, a, d, c}, {d, c, b, a}, {c, d, a, b},
                             {a, c, b, d}, {c, a, d, b}, {d, b, c, a}, {b, d, a, c}};
    for (int h = 1; h <= 8; ++h) {
        SCOPED_TRACE(h);
        const QImage ra = HuongAnh::xoay(anh, h);
        EXPECT_EQ(ra.pixel(0, 0), thay[h][0]);
        EXPECT_EQ(ra.pixel(1, 0), thay[h][1]);
        EXPECT_EQ(ra.pixel(0, 1), thay[h][2]);
        EXPECT_EQ(ra.pixel(1, 1), thay[h][3]);
    }
}
