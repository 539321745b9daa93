/*
 * Builds JPEG, PNG and WebP test images in memory and returns their bytes. The JPEG and PNG
 * writers draw their pixels from a HaiKieu, which is given a lambda that turns a colour into the
 * format's samples and hands back the row for a given y. libjpeg encodes in jpegKieu and libpng in
 * vietPng, while pngThua drives zlib itself and lays out the chunks by hand. webpExif draws
 * nothing: it rewraps finished WebP bytes around the same Exif block that jpegKieu embeds. No
 * state outlives a call.
 */
#include "support/HinhMauKieu.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace testsupport {

namespace {

// A colour with a grain of its own at (x, y): up to 63 added to red, green and blue, as a photo's
// noise, so that the picture takes about as many bytes as a photo of its size.
QColor hat(const QColor& c, int x, int y) {
    // The noise is a hash of the coordinates alone, with unsigned wrap-around, so a pixel gets the
    // same grain whenever its row is made again. Interlaced PNG relies on this, since it asks for
    // every row once per pass.
    quint32 v = quint32(x) * 0x9e3779b1u ^ quint32(y) * 0x85ebca6bu;
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    v ^= v >> 12;
    // Each call uses up six bits of `v`, so the three channels get separate noise. The sum stops
    // at 255: 250 + 40 gives 255 rather than wrapping.
    const auto cong = [&v](int m) {
        const int ra = std::min(255, m + int(v & 63));
        v >>= 6;
        return ra;
    };
    return QColor(cong(c.red()), cong(c.green()), cong(c.blue()), c.alpha());
}

// The picture's row `y`, `kenh` samples a pixel made by `mau` from each pixel's colour.
template <typename F> std::vector<uchar> dong(const HinhMau& h, int y, int kenh, F mau) {
    std::vector<uchar> ra(size_t(h.co.width()) * size_t(kenh));
    // QRect's bottom and right are inclusive. A default rectangle has them at -1, so no row or
    // column matches and the picture is all background.
    const bool quaO = y >= h.o.top() && y <= h.o.bottom();
    for (int x = 0; x < h.co.width(); ++x) {
        const QColor& c = quaO && x >= h.o.left() && x <= h.o.right() ? h.trong : h.nen;
        mau(h.van ? hat(c, x, y) : c, &ra[size_t(x) * size_t(kenh)]);
    }
    return ra;
}

// The two kinds of row, made once: those that cross the rectangle and those that don't; with a
// grain, each row anew.
template <typename F> struct HaiKieu {
    // Members are initialised in the order declared, so both rows are made before `h`, `kenh` and
    // `mau` are set. This is why their initialisers read the constructor's parameters.
    std::vector<uchar> ngoai, trong, tam;
    const HinhMau& h;
    int kenh;
    F mau;
    // Row -1 lies above a rectangle whose top is 0 or more, so it yields the plain background row.
    HaiKieu(const HinhMau& hinh, int k, F m)
        : ngoai(dong(hinh, -1, k, m)), trong(dong(hinh, hinh.o.top(), k, m)), h(hinh), kenh(k), mau(m) {}
    // With a grain the result refers to `tam`, which the next call replaces: use a row before
    // asking for another.
    std::vector<uchar>& operator()(int y) {
        if (h.van) return tam = dong(h, y, kenh, mau);
        return y >= h.o.top() && y <= h.o.bottom() ? trong : ngoai;
    }
};

void u16(QByteArray& b, unsigned v, bool intel) {
    b.append(char(intel ? v & 255 : v >> 8));
    b.append(char(intel ? v >> 8 : v & 255));
}

// The halves are ordered here and the bytes within them by u16, so 640 becomes 80 02 00 00 in
// Intel order and 00 00 02 80 otherwise.
void u32(QByteArray& b, quint32 v, bool intel) {
    u16(b, intel ? v & 0xffff : v >> 16, intel);
    u16(b, intel ? v >> 16 : v & 0xffff, intel);
}

// The checksum covers the name and the data but not the length, so the two are joined first.
QByteArray chunkPng(const char* ten, const QByteArray& d) {
    QByteArray c;
    u32(c, quint32(d.size()), false);
    const QByteArray phan = QByteArray(ten, 4) + d;
    c += phan;
    u32(c, quint32(crc32(0, reinterpret_cast<const Bytef*>(phan.constData()), uInt(phan.size()))), false);
    return c;
}

// The padding byte is not counted in the size: a body of 3 bytes records 3 but takes 12 bytes with
// its header.
QByteArray chunkRiff(const char* ten, const QByteArray& d) {
    QByteArray c(ten, 4);
    u32(c, quint32(d.size()), true);
    c += d;
    if (d.size() % 2) c.append('\0');
    return c;
}

void ghiPng(png_structp p, png_bytep b, png_size_t n) {
    static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(b), qsizetype(n));
}

int soKenh(int loai) {
    switch (loai) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

// A sample of `bit` bits (at most 8 here: 16-bit ones are written as two equal bytes).
uchar mau8(int v, int bit) {
    // Keeps the top bits: 200 becomes 12 at 4 bits and 1 at 1 bit.
    return uchar(bit >= 8 ? v : v >> (8 - bit));
}

bool vietPng(png_structp p, png_infop i, const HinhMau& h, int loai, int bit, bool xenKe, bool trongSuot) {
    // A libpng error in the calls below jumps back here, and the false result makes pngKieu return
    // an empty array.
    if (setjmp(png_jmpbuf(p))) return false;
    png_set_IHDR(p, i, png_uint_32(h.co.width()), png_uint_32(h.co.height()), bit, loai,
                 xenKe ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color bang[2] = {{uchar(h.nen.red()), uchar(h.nen.green()), uchar(h.nen.blue())},
                         {uchar(h.trong.red()), uchar(h.trong.green()), uchar(h.trong.blue())}};
    if (loai == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, i, bang, 2);
    const int bitMau = bit == 16 ? 8 : bit;
    png_byte trongBang = 0;
    // The key goes through the same mau8 as the pixels, because a decoder clears only samples that
    // equal it exactly.
    png_color_16 khoa{0, png_uint_16(mau8(h.nen.red(), bitMau)), png_uint_16(mau8(h.nen.green(), bitMau)),
                      png_uint_16(mau8(h.nen.blue(), bitMau)), png_uint_16(mau8(h.nen.red(), bitMau))};
    // Times 257 repeats the byte, 200 giving 0xC8C8, which matches the doubled bytes of the 16-bit
    // rows below.
    if (bit == 16)
        khoa = {0, png_uint_16(khoa.red * 257), png_uint_16(khoa.green * 257), png_uint_16(khoa.blue * 257),
                png_uint_16(khoa.gray * 257)};
    if (trongSuot) png_set_tRNS(p, i, &trongBang, loai == PNG_COLOR_TYPE_PALETTE ? 1 : 0, &khoa);
    png_set_compression_level(p, 1);
    png_write_info(p, i);
    // The rows hold one sample a byte even below 8 bits; libpng packs them.
    if (bit < 8) png_set_packing(p);
    // Adam7 takes seven passes, and full rows are passed in each; libpng picks out the pixels it
    // needs.
    const int luot = xenKe ? png_set_interlace_handling(p) : 1;
    const int kenh = soKenh(loai);
    const auto mau = [&](const QColor& c, uchar* d) {
        const bool nen = c.rgba() == h.nen.rgba();
        switch (loai) {
        case PNG_COLOR_TYPE_PALETTE: d[0] = nen ? 0 : 1; return;
        case PNG_COLOR_TYPE_GRAY_ALPHA: d[1] = uchar(c.alpha()); [[fallthrough]];
        case PNG_COLOR_TYPE_GRAY: d[0] = mau8(c.red(), bitMau); return;
        case PNG_COLOR_TYPE_RGB_ALPHA: d[3] = uchar(c.alpha()); [[fallthrough]];
        default:
            d[0] = mau8(c.red(), bitMau);
            d[1] = mau8(c.green(), bitMau);
            d[2] = mau8(c.blue(), bitMau);
        }
    };
    HaiKieu hai(h, kenh, mau);
    // Only the two stored rows are widened, not those made anew in `tam`, so a grain must not be
    // combined with 16 bits.
    for (auto* v : {&hai.ngoai, &hai.trong}) {
        if (bit != 16) continue;
        std::vector<uchar> doi(v->size() * 2);
        for (size_t k = 0; k < v->size(); ++k) doi[k * 2] = doi[k * 2 + 1] = (*v)[k];
        *v = std::move(doi);
    }
    for (int l = 0; l < luot; ++l)
        for (int y = 0; y < h.co.height(); ++y) png_write_row(p, hai(y).data());
    png_write_end(p, i);
    return true;
}

}  // namespace

QByteArray exifHuong(int huong, bool intel) {
    QByteArray b(intel ? "II*\0" : "MM\0*", 4);
    // The directory starts at offset 8, right after this header, and holds two entries of 12
    // bytes.
    u32(b, 8, intel);
    u16(b, 2, intel);
    // Another entry first, as cameras write several.
    u16(b, 0x0100, intel);
    u16(b, 4, intel);
    u32(b, 1, intel);
    u32(b, 640, intel);
    u16(b, 0x0112, intel);
    u16(b, 3, intel);
    u32(b, 1, intel);
    // A short value fills the first two bytes of the four-byte field in either byte order: 6 in
    // Motorola order is 00 06 00 00, not 00 00 00 06.
    u16(b, unsigned(huong), intel);
    u16(b, 0, intel);
    u32(b, 0, intel);
    return b;
}

QByteArray jpegKieu(const HinhMau& h, const KieuJpeg& k) {
    jpeg_compress_struct c{};
    jpeg_error_mgr loi{};
    c.err = jpeg_std_error(&loi);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long n = 0;
    jpeg_mem_dest(&c, &mem, &n);
    c.image_width = JDIMENSION(h.co.width());
    c.image_height = JDIMENSION(h.co.height());
    c.input_components = k.xam ? 1 : k.cmyk ? 4 : 3;
    c.in_color_space = k.xam ? JCS_GRAYSCALE : k.cmyk ? JCS_CMYK : JCS_RGB;
    // This resets the coding parameters from the colour space set above, so sampling, scans and
    // arithmetic coding must be chosen after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.comp_info[0].h_samp_factor = k.xam ? 1 : k.ngang;
    c.comp_info[0].v_samp_factor = k.xam ? 1 : k.doc;
    if (k.luyTien) jpeg_simple_progression(&c);
    c.arith_code = k.soHoc ? TRUE : FALSE;
    // libjpeg keeps a pointer to this list, so it must live until the compression is finished. It
    // also replaces the progressive scans if both options are set.
    std::vector<jpeg_scan_info> quet;
    for (int t = 0; k.quetRieng && t < c.num_components; ++t) quet.push_back({1, {t, 0, 0, 0}, 0, 63, 0, 0});
    if (k.quetRieng) {
        c.scan_info = quet.data();
        c.num_scans = int(quet.size());
    }
    jpeg_start_compress(&c, TRUE);
    // Extra markers must come after the start of compression and before the first row. Odd
    // orientations are written in Intel order, even ones in Motorola's.
    if (k.huong) {
        const QByteArray exif = QByteArray("Exif\0\0", 6) + exifHuong(k.huong, k.huong % 2 == 1);
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()), unsigned(exif.size()));
    }
    const QByteArray thua(60000, 'x');
    // A segment's length field has 16 bits, hence pieces of 60000 bytes. The count rounds up: 100
    // gives two segments.
    for (int kb = 0; kb < k.thuaKb; kb += 60)
        jpeg_write_marker(&c, JPEG_APP0 + 15, reinterpret_cast<const JOCTET*>(thua.constData()), unsigned(thua.size()));
    // Adobe's CMYK is stored inverted: with no black, the stored values are the red, green and blue.
    HaiKieu hai(h, c.input_components, [&](const QColor& m, uchar* d) {
        d[0] = uchar(m.red());
        if (k.xam) return;
        d[1] = uchar(m.green());
        d[2] = uchar(m.blue());
        if (k.cmyk) d[3] = 255;
    });
    while (c.next_scanline < c.image_height) {
        JSAMPROW d = hai(int(c.next_scanline)).data();
        jpeg_write_scanlines(&c, &d, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // `mem` and `n` are final only once compression has finished; the bytes are copied before the
    // buffer is freed.
    QByteArray ra(reinterpret_cast<const char*>(mem), qsizetype(n));
    std::free(mem);
    if (k.thieuCuoi && ra.endsWith("\xff\xd9")) ra.chop(2);
    return ra;
}

QByteArray pngKieu(const HinhMau& h, int loai, int bit, bool xenKe, bool trongSuot) {
    QByteArray ra;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop i = png_create_info_struct(p);
    png_set_write_fn(p, &ra, ghiPng, nullptr);
    const bool duoc = vietPng(p, i, h, loai, bit, xenKe, trongSuot);
    // Reached on failure too, as vietPng returns instead of jumping past it; partial output is
    // then dropped.
    png_destroy_write_struct(&p, &i);
    return duoc ? ra : QByteArray();
}

QByteArray pngThua(const HinhMau& h, qint64 thua, bool cat) {
    QByteArray dau;
    u32(dau, quint32(h.co.width()), false);
    u32(dau, quint32(h.co.height()), false);
    dau.append("\x08\x06\0\0\0", 5);
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray nen;
    std::vector<uchar> ra(1 << 20);
    const auto day = [&](const uchar* d, size_t n, int xa) {
        z.next_in = const_cast<Bytef*>(d);
        z.avail_in = uInt(n);
        // A full output buffer may mean that deflate holds more, so it runs again until some room
        // is left over.
        do {
            z.next_out = ra.data();
            z.avail_out = uInt(ra.size());
            deflate(&z, xa);
            nen.append(reinterpret_cast<const char*>(ra.data()), qsizetype(ra.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    HaiKieu hai(h, 4, [](const QColor& m, uchar* d) {
        d[0] = uchar(m.red());
        d[1] = uchar(m.green());
        d[2] = uchar(m.blue());
        d[3] = uchar(m.alpha());
    });
    // Every PNG row starts with a filter byte; 0 means unfiltered.
    const uchar loc = 0;
    for (int y = 0; y < h.co.height(); ++y) {
        day(&loc, 1, Z_NO_FLUSH);
        day(hai(y).data(), hai(y).size(), Z_NO_FLUSH);
    }
    // The flush pushes out all row data still held by zlib, so `hetHang` marks where the
    // compressed rows end.
    day(nullptr, 0, Z_FULL_FLUSH);
    const qsizetype hetHang = nen.size();
    const std::vector<uchar> khong(1 << 20, 0);
    for (qint64 con = thua; con > 0; con -= qint64(khong.size()))
        day(khong.data(), size_t(std::min<qint64>(con, qint64(khong.size()))), Z_NO_FLUSH);
    day(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // Halves only the surplus: with rows ending at 1000 of 3000 bytes, 2000 are kept and every row
    // stays whole. Chunks are built afterwards, so their lengths and checksums still match.
    if (cat) nen.truncate(hetHang + (nen.size() - hetHang) / 2);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunkPng("IHDR", dau);
    for (qsizetype vt = 0; vt < nen.size(); vt += 1 << 20) png += chunkPng("IDAT", nen.mid(vt, 1 << 20));
    if (!cat) png += chunkPng("IEND", {});
    return png;
}

QByteArray webpExif(const QByteArray& webp, int huong) {
    int rong = 0, cao = 0;
    if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(webp.constData()), size_t(webp.size()), &rong, &cao)) return {};
    QByteArray vp8x;
    vp8x.append(char(0x08));  // an EXIF chunk follows
    vp8x.append(QByteArray(3, '\0'));
    // Sizes are stored less one in three bytes, lowest first: a width of 640 is 7F 02 00.
    for (const int v : {rong - 1, cao - 1})
        for (int k = 0; k < 3; ++k) vp8x.append(char((v >> (8 * k)) & 255));
    // Skips the old 12-byte file header, as chunkRiff writes a new one with the larger size. The
    // input should be in the simple form, or it would carry a second VP8X chunk.
    const QByteArray than =
        "WEBP" + chunkRiff("VP8X", vp8x) + webp.mid(12) + chunkRiff("EXIF", exifHuong(huong, huong % 2 == 1));
    return chunkRiff("RIFF", than);
}

}  // namespace testsupport
