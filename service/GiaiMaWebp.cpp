#include "service/GiaiMaWebp.h"

#include "service/GiaiMaAnh.h"
#include "service/HuongAnh.h"
#include "service/NhomWebp.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstring>

namespace GiaiMaWebp {

namespace {

struct Manh {
    const uint8_t* d = nullptr;
    size_t n = 0;
};

quint32 u24(const uint8_t* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
}

// The payload of the first chunk named `ten` among the chunks of a file or of a frame.
Manh chunk(Manh manh, const char* ten) {
    size_t vt = manh.n >= 12 && std::memcmp(manh.d, "RIFF", 4) == 0 ? 12 : 0;
    while (manh.n >= vt + 8) {
        const uint8_t* c = manh.d + vt;
        const size_t dai = size_t(c[4]) | size_t(c[5]) << 8 | size_t(c[6]) << 16 | size_t(c[7]) << 24;
        if (dai > manh.n - vt - 8) return {};
        if (std::memcmp(c, ten, 4) == 0) return {c + 8, dai};
        vt += 8 + dai + (dai & 1);
    }
    return {};
}

// The first frame of an animation: its rectangle on the canvas and its bitstream (the frame's
// alpha and image chunks).
bool khungDau(Manh tep, QRect& khung, Manh& manh) {
    const Manh anmf = chunk(tep, "ANMF");
    if (!anmf.d || anmf.n < 16) return false;
    const uint8_t* d = anmf.d;
    khung = QRect(int(u24(d)) * 2, int(u24(d + 3)) * 2, int(u24(d + 6)) + 1, int(u24(d + 9)) + 1);
    manh = {d + 16, anmf.n - 16};
    return true;
}

// What decoding `manh`, a picture of features `f`, into an avatar `ra` pixels across holds: the
// avatar, the decoder's own records and the scaler's rows (48 bytes a column of the avatar); and
// - lossy: some 2 kB for each 16 columns, and with alpha two alpha planes (a byte a pixel each)
//   and what its lossless stream keeps;
// - lossless: the pixels at the width its palette packs them to, 4 bytes each, 17 rows more at
//   full width, its transforms' data and the tables of its Huffman groups.
// -1 when the streams cannot be read.
long long giuLai(Manh manh, const WebPBitstreamFeatures& f, int ra) {
    const long long rong = f.width, cao = f.height;
    const long long chung = 4LL * ra * ra + 48LL * ra + (16 << 10);
    const auto khongMat = [&](const NhomWebp::BoNho& l) {
        const long long diem = l.rongMa * cao;
        return (l.motByte ? diem : 4 * (diem + 17 * rong)) + l.phu + l.nhom;
    };
    if (f.format != 1) {
        const Manh l = chunk(manh, "VP8L");
        const auto bo = l.d ? NhomWebp::doc(l.d, l.n, f.width, f.height, true) : std::nullopt;
        return bo ? chung + khongMat(*bo) : -1;
    }
    const long long vp8 = chung + (rong + 15) / 16 * 2048;
    const Manh a = chunk(manh, "ALPH");
    if (!f.has_alpha || !a.d) return vp8;
    if (a.n < 1 || (a.d[0] & 3) > 1) return -1;
    if ((a.d[0] & 3) == 0) return vp8 + 2 * rong * cao;
    const auto bo = NhomWebp::doc(a.d + 1, a.n - 1, f.width, f.height, false);
    return bo ? vp8 + 2 * rong * cao + khongMat(*bo) : -1;
}

// The picture (or an animation's first frame) of the file `manh`: its features, the canvas and
// its rectangle on it.
bool mo(Manh& manh, WebPBitstreamFeatures& f, QSize& man, QRect& khung) {
    if (WebPGetFeatures(manh.d, manh.n, &f) != VP8_STATUS_OK) return false;
    man = QSize(f.width, f.height);
    if (man.isEmpty() || man.width() > GiaiMaAnh::canhToiDa || man.height() > GiaiMaAnh::canhToiDa) return false;
    khung = QRect(QPoint(0, 0), man);
    if (!f.has_animation) return true;
    if (!khungDau(manh, khung, manh) || !QRect(QPoint(0, 0), man).contains(khung)) return false;
    // The frame's own bitstream: its size, format and alpha.
    return WebPGetFeatures(manh.d, manh.n, &f) == VP8_STATUS_OK;
}

int canhRa(QSize man, int canh) {
    return std::min({canh, man.width(), man.height()});
}

// Decodes `manh`, whose features are `f` and whose rectangle on a canvas of `man` is `khung`, into
// the avatar of the canvas's centre square, unless that holds more than the file `than` leaves.
QImage ve(const QByteArray& than, QSize man, QRect khung, Manh manh, const WebPBitstreamFeatures& f, int canh) {
    WebPDecoderConfig cfg;
    if (!WebPInitDecoderConfig(&cfg)) return {};
    cfg.input = f;
    if (cfg.input.width != khung.width() || cfg.input.height != khung.height()) return {};
    const int n = std::min(man.width(), man.height());
    const int ra = canhRa(man, canh);
    const long long giu = giuLai(manh, cfg.input, ra);
    if (giu < 0 || giu > GiaiMaAnh::boNhoGiaiMa(than)) return {};

    const QRect vuong((man.width() - n) / 2, (man.height() - n) / 2, n, n);
    QImage anh(ra, ra, QImage::Format_ARGB32_Premultiplied);
    anh.fill(Qt::transparent);
    const QRect cat = khung & vuong;
    if (cat.isEmpty()) return anh;
    // Where the cut lands on the avatar, at least a pixel.
    const auto duoi = [&](int v, int goc) { return int(qint64(v - goc) * ra / n); };
    const auto tren = [&](int v, int goc) { return int((qint64(v - goc) * ra + n - 1) / n); };
    const int x0 = std::min(duoi(cat.left(), vuong.left()), ra - 1);
    const int y0 = std::min(duoi(cat.top(), vuong.top()), ra - 1);
    const int x1 = std::max(tren(cat.right() + 1, vuong.left()), x0 + 1);
    const int y1 = std::max(tren(cat.bottom() + 1, vuong.top()), y0 + 1);

    cfg.options.use_cropping = 1;
    cfg.options.crop_left = cat.left() - khung.left();
    cfg.options.crop_top = cat.top() - khung.top();
    cfg.options.crop_width = cat.width();
    cfg.options.crop_height = cat.height();
    if (x1 - x0 != cat.width() || y1 - y0 != cat.height()) {
        cfg.options.use_scaling = 1;
        cfg.options.scaled_width = x1 - x0;
        cfg.options.scaled_height = y1 - y0;
    }
    cfg.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;
    cfg.output.is_external_memory = 1;
    cfg.output.u.RGBA.rgba = anh.bits() + qsizetype(y0) * anh.bytesPerLine() + x0 * 4;
    cfg.output.u.RGBA.stride = int(anh.bytesPerLine());
    cfg.output.u.RGBA.size = size_t(y1 - y0 - 1) * size_t(anh.bytesPerLine()) + size_t(x1 - x0) * 4;
    const bool duoc = WebPDecode(manh.d, manh.n, &cfg) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&cfg.output);
    if (!duoc) return {};
    if (!cfg.input.has_alpha && cat == vuong) anh.reinterpretAsFormat(QImage::Format_RGB32);
    return anh;
}

Manh manhCua(const QByteArray& than) {
    return {reinterpret_cast<const uint8_t*>(than.constData()), size_t(than.size())};
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    Manh manh = manhCua(than);
    WebPBitstreamFeatures f;
    // Turned upright as the file's EXIF chunk says, where it has one; read before an animation's
    // first frame takes the file's place.
    const Manh exif = chunk(manh, "EXIF");
    QSize man;
    QRect khung;
    if (!mo(manh, f, man, khung)) return {};
    return HuongAnh::xoay(ve(than, man, khung, manh, f, canh), HuongAnh::docExif(exif.d, exif.n));
}

long long boNho(const QByteArray& than, int canh) {
    Manh manh = manhCua(than);
    WebPBitstreamFeatures f;
    QSize man;
    QRect khung;
    if (canh < 1 || !mo(manh, f, man, khung)) return -1;
    return giuLai(manh, f, canhRa(man, canh));
}

}  // namespace GiaiMaWebp
