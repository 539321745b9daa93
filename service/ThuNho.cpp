/*
 * Shrinks the centred square of a picture to a small square image by averaging boxes of pixels, so
 * the full picture need not be held here. The constructor maps columns and rows to boxes, them
 * adds pixels to the sums, and xong turns one row of sums into output pixels. With batKyThuTu_ the
 * sums of all output rows are kept; otherwise only one row is kept, and input rows of the same
 * output row must arrive together. anh finishes the image and gives up the buffers, so it comes
 * last, and only once.
 */
#include "service/ThuNho.h"

#include <algorithm>

namespace {

// Avatar index of each picture index over `dai`, the square being [goc, goc + n) shrunk to ra.
void chia(int dai, int goc, int n, int ra, std::vector<int>& vao, std::vector<int>& so) {
    vao.assign(size_t(dai), -1);
    so.assign(size_t(ra), 0);
    for (int s = 0; s < n; ++s) {
        // With n = 5 and ra = 2 the boxes are 0, 0, 0, 1, 1, so the counts are 3 and 2. As ra is
        // never above n, no box stays empty and xong never divides by zero.
        const int o = int(qint64(s) * ra / n);
        vao[size_t(goc + s)] = o;
        ++so[size_t(o)];
    }
}

}  // namespace

ThuNho::ThuNho(int rong, int cao, int canh, bool batKyThuTu) : batKyThuTu_(batKyThuTu) {
    const int n = std::min(rong, cao);
    // Never enlarges. A 100 × 60 picture with canh 20 uses columns 20 to 79 and every row, in
    // boxes of 3 × 3. A zero or negative size gives 0, and the other methods then do nothing.
    ra_ = std::max(0, std::min(canh, n));
    if (ra_ == 0) return;
    chia(rong, (rong - n) / 2, n, ra_, cot_, soCot_);
    chia(cao, (cao - n) / 2, n, ra_, hang_, soHang_);
    tong_.assign(size_t(ra_) * 4 * (batKyThuTu ? size_t(ra_) : 1), 0);
    anh_ = QImage(ra_, ra_, QImage::Format_ARGB32_Premultiplied);
    anh_.fill(Qt::transparent);
}

void ThuNho::them(int y, int x, int buoc, const uchar* rgba, int n) {
    if (ra_ == 0 || y < 0 || y >= int(hang_.size()) || hang_[size_t(y)] < 0) return;
    const int h = hang_[size_t(y)];
    quint32* dong = tong_.data();
    if (batKyThuTu_) {
        dong += size_t(h) * size_t(ra_) * 4;
    } else if (h != hangDang_) {
        // A new output row begins, so the finished one is written before its sums are cleared for
        // reuse.
        if (hangDang_ >= 0) xong(hangDang_);
        std::fill(tong_.begin(), tong_.end(), 0);
        hangDang_ = h;
    }
    // Neighbouring pixels share a box: each run is summed here, then added once.
    const int rong = int(cot_.size());
    const int* cot = cot_.data();
    int i = 0;
    for (; i < n && x < 0; ++i, x += buoc) rgba += 4;
    while (i < n && x < rong) {
        const int c = cot[x];
        quint32 r = 0, g = 0, b = 0, a = 0;
        for (; i < n && x < rong && cot[x] == c; ++i, x += buoc, rgba += 4) {
            const quint32 al = rgba[3];
            if (al == 255) {
                r += rgba[0];
                g += rgba[1];
                b += rgba[2];
            } else {
                // Colours are weighted by alpha before summing, so transparent pixels do not tint
                // the box: 200 at alpha 128 adds 100.
                r += (rgba[0] * al + 127) / 255;
                g += (rgba[1] * al + 127) / 255;
                b += (rgba[2] * al + 127) / 255;
            }
            a += al;
        }
        // Columns outside the square are stepped over but not added.
        if (c < 0) continue;
        quint32* t = dong + size_t(c) * 4;
        t[0] += r;
        t[1] += g;
        t[2] += b;
        t[3] += a;
    }
}

void ThuNho::xong(int hang) {
    const quint32* t = tong_.data() + (batKyThuTu_ ? size_t(hang) * size_t(ra_) * 4 : 0);
    auto* ra = reinterpret_cast<QRgb*>(anh_.scanLine(hang));
    for (int c = 0; c < ra_; ++c, t += 4) {
        // A picture of 4096² in one box sums to less than 2³²: the sums never overflow.
        const quint32 dien = quint32(soCot_[size_t(c)]) * quint32(soHang_[size_t(hang)]);
        // Rounds to nearest: a sum of 10 over 4 pixels gives 3. The divisor is the full box, so
        // pixels that never arrived count as transparent.
        const auto tb = [dien](quint32 v) { return int((v + dien / 2) / dien); };
        const int a = tb(t[3]);
        ra[c] = qRgba(std::min(tb(t[0]), a), std::min(tb(t[1]), a), std::min(tb(t[2]), a), a);
    }
}

QImage ThuNho::anh() {
    if (ra_ == 0) return {};
    if (batKyThuTu_) {
        for (int h = 0; h < ra_; ++h) xong(h);
    } else if (hangDang_ >= 0) {
        // Only the last row is still open here; rows never reached keep the transparent fill.
        xong(hangDang_);
        hangDang_ = -1;
    }
    tong_ = {};
    bool dac = true;
    for (int h = 0; h < ra_ && dac; ++h) {
        const auto* d = reinterpret_cast<const QRgb*>(anh_.constScanLine(h));
        dac = std::all_of(d, d + ra_, [](QRgb p) { return qAlpha(p) == 255; });
    }
    // With every alpha at 255 the pixel bits are valid in both formats, so only the label changes.
    if (dac) anh_.reinterpretAsFormat(QImage::Format_RGB32);
    return std::move(anh_);
}
