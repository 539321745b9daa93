#include "support/HinhMau.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

namespace {

// The picture's two kinds of row, made once: those that cross the rectangle and those that don't.
struct HaiDong {
    std::vector<uchar> ngoai, trong;
    const HinhMau& h;

    explicit HaiDong(const HinhMau& hinh) : h(hinh) {
        const auto bon = [](const QColor& m) {
            return std::array<uchar, 4>{uchar(m.red()), uchar(m.green()), uchar(m.blue()), uchar(m.alpha())};
        };
        const std::array<uchar, 4> nen = bon(h.nen), o = bon(h.trong);
        for (int x = 0; x < h.co.width(); ++x) {
            ngoai.insert(ngoai.end(), nen.begin(), nen.end());
            const auto& m = x >= h.o.left() && x <= h.o.right() ? o : nen;
            trong.insert(trong.end(), m.begin(), m.end());
        }
    }
    bool quaO(int y) const { return y >= h.o.top() && y <= h.o.bottom(); }
    const std::vector<uchar>& dong(int y) const { return quaO(y) ? trong : ngoai; }
};

// 16 bits a channel, most significant byte first.
std::vector<uchar> muoiSau(const std::vector<uchar>& d) {
    std::vector<uchar> ra(d.size() * 2);
    for (size_t k = 0; k < d.size(); ++k) ra[k * 2] = ra[k * 2 + 1] = d[k];
    return ra;
}

void ghiPng(png_structp p, png_bytep b, png_size_t n) {
    static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(b), qsizetype(n));
}

// libpng's work without an object of C++ between its jump and the error.
bool vietPng(png_structp p, png_infop i, const HinhMau& h, int bit, bool xenKe) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_set_IHDR(p, i, png_uint_32(h.co.width()), png_uint_32(h.co.height()), bit, PNG_COLOR_TYPE_RGBA,
                 xenKe ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(p, 1);
    png_write_info(p, i);
    const int luot = xenKe ? png_set_interlace_handling(p) : 1;
    const HaiDong hai(h);
    const std::vector<uchar> ngoai = bit == 16 ? muoiSau(hai.ngoai) : hai.ngoai;
    const std::vector<uchar> trong = bit == 16 ? muoiSau(hai.trong) : hai.trong;
    for (int l = 0; l < luot; ++l)
        for (int y = 0; y < h.co.height(); ++y) png_write_row(p, (hai.quaO(y) ? trong : ngoai).data());
    png_write_end(p, i);
    return true;
}

QByteArray chunk(const char* ten, const QByteArray& than) {
    QByteArray c(ten, 4);
    const quint32 n = quint32(than.size());
    for (int k = 0; k < 4; ++k) c.append(char((n >> (8 * k)) & 255));
    c.append(than);
    if (than.size() % 2) c.append('\0');
    return c;
}

void u24(QByteArray& b, int v) {
    for (int k = 0; k < 3; ++k) b.append(char((v >> (8 * k)) & 255));
}

// The fastest encoding, but for a soft alpha, which the fastest would keep as a palette.
QByteArray webpTu(WebPPicture& anh, bool khongMat, bool mem = false) {
    WebPConfig cfg;
    WebPConfigInit(&cfg);
    cfg.lossless = khongMat ? 1 : 0;
    cfg.method = mem ? 1 : 0;
    cfg.quality = khongMat ? 0 : 80;
    WebPMemoryWriter viet;
    WebPMemoryWriterInit(&viet);
    anh.writer = WebPMemoryWrite;
    anh.custom_ptr = &viet;
    const bool duoc = WebPEncode(&cfg, &anh) != 0;
    QByteArray ra = duoc ? QByteArray(reinterpret_cast<const char*>(viet.mem), qsizetype(viet.size)) : QByteArray();
    WebPMemoryWriterClear(&viet);
    return ra;
}

int ghiGif(GifFileType* g, const GifByteType* b, int n) {
    static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(b), n);
    return n;
}

// Bits from the lowest of each byte up, as lossless WebP packs them.
struct VietBit {
    QByteArray b;
    int vt = 0;

    void dat(quint32 v, int k) {
        for (int i = 0; i < k; ++i, ++vt) {
            if (vt % 8 == 0) b.append('\0');
            if ((v >> i) & 1) b[vt / 8] = char(b[vt / 8] | (1 << (vt % 8)));
        }
    }
    // A code of one symbol, 0: no bits per use.
    void maMot() { dat(0b0001, 4); }
    // The first 256 symbols of `bang` at 8 bits each, given by a code-length code of two lengths.
    void ma256(int bang) {
        dat(0, 1);
        dat(12 - 4, 4);
        static constexpr int thuTu[12] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8};
        for (const int t : thuTu) dat(t == 0 || t == 8 ? 1 : 0, 3);
        dat(0, 1);
        for (int s = 0; s < bang; ++s) dat(s < 256 ? 1 : 0, 1);
    }
    void kyHieu8(int s) {
        for (int k = 7; k >= 0; --k) dat(quint32(s >> k) & 1, 1);
    }
    // An image inside the stream (a transform's data, the group map) whose pixels are all 0 and
    // take no bits: no colour cache, five codes of one symbol.
    void anhKhong() {
        dat(0, 1);
        for (int i = 0; i < 5; ++i) maMot();
    }
    // The lossless header of a picture without alpha.
    void dau(QSize co) {
        dat(0x2f, 8);
        dat(quint32(co.width() - 1), 14);
        dat(quint32(co.height() - 1), 14);
        dat(0, 4);  // no alpha, version 0
    }
};

// The pixels take no bits: 32 bytes more give the reader room to look ahead, and make a file cut
// to its first 40 bytes end inside its stream.
QByteArray vp8l(QByteArray b) {
    b.append(QByteArray(32, '\0'));
    return chunk("RIFF", "WEBP" + chunk("VP8L", b));
}

// An alpha falling from opaque to clear between half the half-side from the centre and the edge.
uchar mem(int x, int y, QSize co) {
    const double r =
        std::hypot(x - co.width() / 2.0, y - co.height() / 2.0) / (std::min(co.width(), co.height()) / 2.0);
    return uchar(std::clamp(2 * (1 - r), 0.0, 1.0) * 255);
}

}  // namespace

QByteArray webpNhieuNhom(QSize co, int soNhom, int xa, bool khoangNgoai) {
    VietBit v;
    v.dau(co);
    v.dat(0, 1);  // no transform
    v.dat(0, 1);  // no colour cache
    v.dat(1, 1);  // a map of groups, a pixel for each 4 × 4
    v.dat(0, 3);
    v.dat(0, 1);
    v.ma256(280);
    v.ma256(256);
    v.maMot();
    v.maMot();
    if (khoangNgoai) {
        v.dat(0b0011, 4);  // a simple code of two symbols, the first 0 in 1 bit
        v.dat(200, 8);
    } else {
        v.maMot();
    }
    const int soDiem = ((co.width() + 3) / 4) * ((co.height() + 3) / 4);
    for (int i = 0; i < soDiem; ++i) {
        const int nhom = xa >= 0 && i == soDiem - 1 ? xa : i % soNhom;
        v.kyHieu8(nhom & 255);
        v.kyHieu8(nhom >> 8);
    }
    for (int i = 0; i < std::max(soNhom, xa + 1) * 5; ++i) v.maMot();
    return vp8l(v.b);
}

QByteArray webpBienDoi(QSize co, std::initializer_list<int> loai, bool banDo, int soMau) {
    VietBit v;
    v.dau(co);
    for (const int l : loai) {
        v.dat(1, 1);
        v.dat(quint32(l), 2);
        if (l == 2) continue;
        if (l == 3)
            v.dat(quint32(soMau - 1), 8);
        else
            v.dat(0, 3);  // a pixel for each 4 × 4
        v.anhKhong();
    }
    v.dat(0, 1);  // no more transforms
    v.dat(0, 1);  // no colour cache
    v.dat(banDo ? 1 : 0, 1);
    if (banDo) {
        v.dat(0, 3);
        v.anhKhong();
    }
    for (int i = 0; i < 5; ++i) v.maMot();
    return vp8l(v.b);
}

QByteArray pngMau(const HinhMau& h, int bit, bool xenKe) {
    QByteArray ra;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop i = png_create_info_struct(p);
    png_set_write_fn(p, &ra, ghiPng, nullptr);
    const bool duoc = vietPng(p, i, h, bit, xenKe);
    png_destroy_write_struct(&p, &i);
    return duoc ? ra : QByteArray();
}

QByteArray jpegMau(const HinhMau& h, bool luyTien, bool day, bool nhieuQuet) {
    jpeg_compress_struct c{};
    jpeg_error_mgr loi{};
    c.err = jpeg_std_error(&loi);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long n = 0;
    jpeg_mem_dest(&c, &mem, &n);
    c.image_width = JDIMENSION(h.co.width());
    c.image_height = JDIMENSION(h.co.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (day) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (luyTien) jpeg_simple_progression(&c);
    std::vector<jpeg_scan_info> quet{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int k = 0; nhieuQuet && k < 3; ++k) {
        for (int he = 1; he < 64; ++he) {
            quet.push_back({1, {k, 0, 0, 0}, he, he, 0, 2});
            quet.push_back({1, {k, 0, 0, 0}, he, he, 2, 1});
            quet.push_back({1, {k, 0, 0, 0}, he, he, 1, 0});
        }
    }
    if (nhieuQuet) {
        c.scan_info = quet.data();
        c.num_scans = int(quet.size());
    }
    jpeg_start_compress(&c, TRUE);
    const HaiDong hai(h);
    std::vector<uchar> ngoai, trong;
    for (size_t k = 0; k < hai.ngoai.size(); ++k) {
        if (k % 4 == 3) continue;
        ngoai.push_back(hai.ngoai[k]);
        trong.push_back(hai.trong[k]);
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW dong = (hai.quaO(int(c.next_scanline)) ? trong : ngoai).data();
        jpeg_write_scanlines(&c, &dong, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray ra(reinterpret_cast<const char*>(mem), qsizetype(n));
    std::free(mem);
    return ra;
}

QByteArray webpMau(const HinhMau& h, bool khongMat) {
    const HaiDong hai(h);
    std::vector<uchar> tat(size_t(h.co.width()) * size_t(h.co.height()) * 4);
    for (int y = 0; y < h.co.height(); ++y)
        std::memcpy(tat.data() + size_t(y) * hai.ngoai.size(), hai.dong(y).data(), hai.ngoai.size());
    for (int y = 0; h.mem && y < h.co.height(); ++y)
        for (int x = 0; x < h.co.width(); ++x)
            tat[(size_t(y) * size_t(h.co.width()) + size_t(x)) * 4 + 3] = mem(x, y, h.co);
    for (int x = 0; x < h.co.width() && h.them; ++x) {
        const int k = x % h.them;
        uchar* d = tat.data() + (size_t(h.co.height() - 1) * size_t(h.co.width()) + size_t(x)) * 4;
        d[0] = uchar(k & 255);
        d[1] = uchar(k >> 8);
        d[2] = 7;
    }
    for (int y = 0; h.van && y < h.co.height(); ++y) {
        uchar* d = tat.data() + size_t(y) * hai.ngoai.size();
        for (int x = 0; x < h.co.width(); ++x, d += 4) {
            d[0] = uchar(d[0] + x + 2 * y);
            d[1] = uchar(d[1] + 3 * x + y);
        }
    }
    WebPPicture anh;
    WebPPictureInit(&anh);
    anh.use_argb = 1;
    anh.width = h.co.width();
    anh.height = h.co.height();
    WebPPictureImportRGBA(&anh, tat.data(), h.co.width() * 4);
    tat = {};
    QByteArray ra = webpTu(anh, khongMat, h.mem);
    WebPPictureFree(&anh);
    return ra;
}

QByteArray webpAlphaDuDoan(QSize co) {
    VietBit v;
    v.dat(1, 1);  // a predictor, a pixel for each 4 × 4
    v.dat(0, 2);
    v.dat(0, 3);
    v.anhKhong();
    v.dat(0, 1);  // no more transforms
    v.dat(0, 1);  // no colour cache
    v.dat(0, 1);  // no map of groups
    for (int i = 0; i < 5; ++i) v.maMot();
    QByteArray vp8x;
    vp8x.append(char(0x10));  // alpha
    vp8x.append(QByteArray(3, '\0'));
    u24(vp8x, co.width() - 1);
    u24(vp8x, co.height() - 1);
    const QByteArray alph = '\1' + v.b + QByteArray(32, '\0');  // lossless, not filtered
    const QByteArray vp8 = webpMau({co, QColor(30, 120, 200)}, false).mid(12);
    return chunk("RIFF", "WEBP" + chunk("VP8X", vp8x) + chunk("ALPH", alph) + vp8);
}

QByteArray webpDong(QSize man, const QList<KhungMau>& khung) {
    QByteArray than("WEBP");
    QByteArray vp8x;
    vp8x.append(char(0x12));  // alpha, animation
    vp8x.append(QByteArray(3, '\0'));
    u24(vp8x, man.width() - 1);
    u24(vp8x, man.height() - 1);
    than += chunk("VP8X", vp8x);
    than += chunk("ANIM", QByteArray(6, '\0'));
    for (const KhungMau& k : khung) {
        const QByteArray mot = webpMau({k.o.size(), k.mau}, true);
        QByteArray anmf;
        u24(anmf, k.o.x() / 2);
        u24(anmf, k.o.y() / 2);
        u24(anmf, k.o.width() - 1);
        u24(anmf, k.o.height() - 1);
        u24(anmf, 100);
        anmf.append('\0');
        anmf += mot.mid(12);  // the frame's own chunks, without its file header
        than += chunk("ANMF", anmf);
    }
    return chunk("RIFF", than);
}

QByteArray gifMau(QSize man, const QList<KhungMau>& khung, bool xenKe) {
    QByteArray ra;
    int loi = 0;
    GifFileType* g = EGifOpen(&ra, ghiGif, &loi);
    if (!g) return {};
    GifColorType bang[256] = {};
    for (int k = 0; k < khung.size() && k < 256; ++k)
        bang[k] = {GifByteType(khung[k].mau.red()), GifByteType(khung[k].mau.green()),
                   GifByteType(khung[k].mau.blue())};
    ColorMapObject* mauChung = GifMakeMapObject(256, bang);
    EGifSetGifVersion(g, true);
    bool duoc = EGifPutScreenDesc(g, man.width(), man.height(), 8, 0, mauChung) == GIF_OK;
    std::vector<GifPixelType> dong;
    for (int k = 0; duoc && k < khung.size(); ++k) {
        const QRect o = khung[k].o;
        duoc = EGifPutImageDesc(g, o.x(), o.y(), o.width(), o.height(), xenKe, nullptr) == GIF_OK;
        dong.assign(size_t(o.width()), GifPixelType(k));
        for (int y = 0; duoc && y < o.height(); ++y) duoc = EGifPutLine(g, dong.data(), o.width()) == GIF_OK;
    }
    GifFreeMapObject(mauChung);
    EGifCloseFile(g, &loi);
    return duoc ? ra : QByteArray();
}

}  // namespace testsupport
