#include "service/HuongAnh.h"

#include <cstring>

namespace HuongAnh {

namespace {

// A TIFF read in its own byte order, every read checked against its end.
struct Tiff {
    const unsigned char* d;
    size_t n;
    bool intel;

    bool co(size_t vt, size_t dai) const { return vt <= n && dai <= n - vt; }
    unsigned u16(size_t vt) const {
        return intel ? unsigned(d[vt]) | unsigned(d[vt + 1]) << 8 : unsigned(d[vt]) << 8 | unsigned(d[vt + 1]);
    }
    quint32 u32(size_t vt) const {
        return intel ? quint32(u16(vt)) | quint32(u16(vt + 2)) << 16 : quint32(u16(vt)) << 16 | quint32(u16(vt + 2));
    }
};

constexpr unsigned theHuong = 0x0112;
constexpr unsigned kieuShort = 3;

}  // namespace

int docExif(const unsigned char* d, size_t n) {
    if (!d) return 1;
    // A WebP's chunk may carry the JPEG segment's prefix too.
    if (n >= 6 && std::memcmp(d, "Exif\0\0", 6) == 0) {
        d += 6;
        n -= 6;
    }
    if (n < 8) return 1;
    Tiff t{d, n, std::memcmp(d, "II*\0", 4) == 0};
    if (!t.intel && std::memcmp(d, "MM\0*", 4) != 0) return 1;
    const size_t ifd = t.u32(4);
    if (!t.co(ifd, 2)) return 1;
    const size_t so = t.u16(ifd);
    // Twelve bytes an entry; the count cannot name more entries than the bytes hold.
    for (size_t i = 0; i < so && t.co(ifd + 2 + i * 12, 12); ++i) {
        const size_t e = ifd + 2 + i * 12;
        if (t.u16(e) != theHuong) continue;
        if (t.u16(e + 2) != kieuShort || t.u32(e + 4) < 1) return 1;
        const unsigned h = t.u16(e + 8);
        return h >= 1 && h <= 8 ? int(h) : 1;
    }
    return 1;
}

QImage xoay(const QImage& anh, int huong) {
    if (huong <= 1 || huong > 8 || anh.isNull() || anh.width() != anh.height()) return anh;
    const int n = anh.width();
    QImage ra(n, n, anh.format());
    // For each pixel shown at (x, y), the stored pixel it comes from.
    const auto tu = [huong, m = n - 1](int x, int y) -> QPoint {
        switch (huong) {
        case 2: return {m - x, y};      // mirrored left to right
        case 3: return {m - x, m - y};  // turned half round
        case 4: return {x, m - y};      // mirrored top to bottom
        case 5: return {y, x};          // mirrored along the main diagonal
        case 6: return {y, m - x};      // turned a quarter clockwise to show
        case 7: return {m - y, m - x};  // mirrored along the other diagonal
        default: return {m - y, x};     // 8: turned a quarter anticlockwise to show
        }
    };
    for (int y = 0; y < n; ++y) {
        auto* dong = reinterpret_cast<QRgb*>(ra.scanLine(y));
        for (int x = 0; x < n; ++x) {
            const QPoint p = tu(x, y);
            dong[x] = reinterpret_cast<const QRgb*>(anh.constScanLine(p.y()))[p.x()];
        }
    }
    return ra;
}

}  // namespace HuongAnh
