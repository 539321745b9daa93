#include "service/GiaiMaPng.h"

#include "service/GiaiMaAnh.h"
#include "service/ThuNho.h"

#include <png.h>

#include <cstring>
#include <optional>

namespace GiaiMaPng {

namespace {

// What libpng's jump must not skip lives here, made before the jump is set.
struct Viec {
    int canh;
    std::optional<ThuNho> thu;
    png_uint_32 rong = 0;
    bool xenKe = false;
    qint64 conHang = -1;  // rows still to come, the passes' own rows counted; -1 before the head
};

[[noreturn]] void loi(png_structp p, png_const_charp) {
    png_longjmp(p, 1);
}

void canhBao(png_structp, png_const_charp) {}

// Every form made RGBA, 8 bits a channel.
void thanhRgba(png_structp p, png_infop i) {
    const int bit = png_get_bit_depth(p, i);
    const int loai = png_get_color_type(p, i);
    if (bit == 16) png_set_strip_16(p);
    if (loai == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
    if (loai == PNG_COLOR_TYPE_GRAY && bit < 8) png_set_expand_gray_1_2_4_to_8(p);
    if (png_get_valid(p, i, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    if (loai == PNG_COLOR_TYPE_GRAY || loai == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p);
    if (!(loai & PNG_COLOR_MASK_ALPHA) && !png_get_valid(p, i, PNG_INFO_tRNS))
        png_set_filler(p, 0xff, PNG_FILLER_AFTER);
}

void dau(png_structp p, png_infop i) {
    auto* v = static_cast<Viec*>(png_get_progressive_ptr(p));
    const png_uint_32 rong = png_get_image_width(p, i);
    const png_uint_32 cao = png_get_image_height(p, i);
    v->rong = rong;
    v->xenKe = png_get_interlace_type(p, i) == PNG_INTERLACE_ADAM7;
    thanhRgba(p, i);
    png_read_update_info(p, i);
    if (png_get_rowbytes(p, i) != size_t(rong) * 4) png_error(p, "not RGBA");
    v->thu.emplace(int(rong), int(cao), v->canh, v->xenKe);
    // Without libpng's own interlace handling each pass comes as a small picture of its own, and
    // an empty one not at all.
    v->conHang = 0;
    for (int luot = 0; luot < (v->xenKe ? 7 : 1); ++luot) {
        const png_uint_32 cot = v->xenKe ? PNG_PASS_COLS(rong, luot) : rong;
        const png_uint_32 hang = v->xenKe ? PNG_PASS_ROWS(cao, luot) : cao;
        if (cot > 0) v->conHang += hang;
    }
}

void hang(png_structp p, png_bytep dong, png_uint_32 h, int luot) {
    auto* v = static_cast<Viec*>(png_get_progressive_ptr(p));
    if (!dong || v->conHang <= 0) return;
    --v->conHang;
    const int y = int(v->xenKe ? PNG_ROW_FROM_PASS_ROW(h, luot) : h);
    const int x = v->xenKe ? int(PNG_COL_FROM_PASS_COL(0, luot)) : 0;
    const int buoc = v->xenKe ? 1 << PNG_PASS_COL_SHIFT(luot) : 1;
    const png_uint_32 cot = v->xenKe ? PNG_PASS_COLS(v->rong, luot) : v->rong;
    v->thu->them(y, x, buoc, dong, int(cot));
}

// The bytes up to the end of the image data's last whole chunk: what follows it (text, the end
// chunk) is never read, and libpng never has to gather a chunk cut short.
size_t denHetAnh(const QByteArray& than) {
    const auto* d = reinterpret_cast<const unsigned char*>(than.constData());
    const size_t n = size_t(than.size());
    size_t vt = 8;
    bool daGap = false;
    while (n - vt >= 12) {
        const size_t dai = size_t(d[vt]) << 24 | size_t(d[vt + 1]) << 16 | size_t(d[vt + 2]) << 8 | d[vt + 3];
        const bool laAnh = std::memcmp(d + vt + 4, "IDAT", 4) == 0;
        if (dai > n - vt - 12 || (daGap && !laAnh)) break;
        daGap = daGap || laAnh;
        vt += 12 + dai;
    }
    return vt;
}

bool giai(png_structp p, png_infop i, const QByteArray& than, Viec& v) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_set_user_limits(p, GiaiMaAnh::canhToiDa, GiaiMaAnh::canhToiDa);
    png_set_chunk_malloc_max(p, 1 << 20);
    png_set_keep_unknown_chunks(p, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Read as pushed, the image data stops at its last row: compressed data past it is never
    // unpacked.
    png_set_progressive_read_fn(p, &v, dau, hang, nullptr);
    png_process_data(p, i, reinterpret_cast<png_bytep>(const_cast<char*>(than.constData())), denHetAnh(than));
    return v.conHang == 0;
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, loi, canhBao);
    if (!p) return {};
    png_infop i = png_create_info_struct(p);
    Viec v{canh, std::nullopt};
    const bool duoc = i && giai(p, i, than, v);
    png_destroy_read_struct(&p, &i, nullptr);
    return duoc ? v.thu->anh() : QImage();
}

}  // namespace GiaiMaPng
