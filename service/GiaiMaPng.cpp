#include "service/GiaiMaPng.h"

#include "service/GiaiMaAnh.h"
#include "service/ThuNho.h"

#include <png.h>

#include <cstring>
#include <optional>
#include <vector>

namespace GiaiMaPng {

namespace {

// What libpng's jump must not skip lives here, made before the jump is set.
struct Viec {
    const QByteArray& than;
    qsizetype da = 0;
    int canh;
    std::optional<ThuNho> thu;
    std::vector<uchar> dong;
};

void docVao(png_structp p, png_bytep ra, size_t n) {
    auto* v = static_cast<Viec*>(png_get_io_ptr(p));
    if (n > size_t(v->than.size() - v->da)) png_error(p, "cut short");
    std::memcpy(ra, v->than.constData() + v->da, n);
    v->da += qsizetype(n);
}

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

bool giai(png_structp p, png_infop i, Viec& v) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_set_user_limits(p, GiaiMaAnh::canhToiDa, GiaiMaAnh::canhToiDa);
    png_set_chunk_malloc_max(p, 1 << 20);
    png_set_keep_unknown_chunks(p, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(p, &v, docVao);
    png_read_info(p, i);
    const png_uint_32 rong = png_get_image_width(p, i);
    const png_uint_32 cao = png_get_image_height(p, i);
    const bool xenKe = png_get_interlace_type(p, i) == PNG_INTERLACE_ADAM7;
    thanhRgba(p, i);
    png_read_update_info(p, i);
    if (png_get_rowbytes(p, i) != size_t(rong) * 4) return false;
    v.thu.emplace(int(rong), int(cao), v.canh, xenKe);
    v.dong.resize(size_t(rong) * 4);
    // Without libpng's own interlace handling each pass comes as a small picture of its own.
    for (int luot = 0; luot < (xenKe ? 7 : 1); ++luot) {
        const png_uint_32 cot = xenKe ? PNG_PASS_COLS(rong, luot) : rong;
        const png_uint_32 hang = xenKe ? PNG_PASS_ROWS(cao, luot) : cao;
        if (cot == 0 || hang == 0) continue;
        for (png_uint_32 h = 0; h < hang; ++h) {
            png_read_row(p, v.dong.data(), nullptr);
            const int y = int(xenKe ? PNG_ROW_FROM_PASS_ROW(h, luot) : h);
            const int x = xenKe ? int(PNG_COL_FROM_PASS_COL(0, luot)) : 0;
            const int buoc = xenKe ? 1 << PNG_PASS_COL_SHIFT(luot) : 1;
            v.thu->them(y, x, buoc, v.dong.data(), int(cot));
        }
    }
    return true;
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, loi, canhBao);
    if (!p) return {};
    png_infop i = png_create_info_struct(p);
    Viec v{than, 0, canh, std::nullopt, {}};
    const bool duoc = i && giai(p, i, v);
    png_destroy_read_struct(&p, &i, nullptr);
    return duoc ? v.thu->anh() : QImage();
}

}  // namespace GiaiMaPng
