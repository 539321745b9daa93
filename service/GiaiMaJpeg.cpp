#include "service/GiaiMaJpeg.h"

#include "service/GiaiMaAnh.h"
#include "service/ThuNho.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <optional>
#include <vector>

namespace GiaiMaJpeg {

namespace {

struct Loi {
    jpeg_error_mgr goc;
    std::jmp_buf nhay;
};

[[noreturn]] void thoat(j_common_ptr c) {
    std::longjmp(reinterpret_cast<Loi*>(c->err)->nhay, 1);
}

// Warnings go nowhere, but a picture cut short is no picture (libjpeg would fill it with grey).
void bao(j_common_ptr c, int muc) {
    if (muc < 0 && c->err->msg_code == JWRN_JPEG_EOF) thoat(c);
}

// A progressive picture is read again with every scan: past what encoders write (a dozen or so),
// more scans would only spend the worker's time.
constexpr int soQuetToiDa = 500;

void tienDo(j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > soQuetToiDa) thoat(c);
}

// What the jump must not skip lives here, made before the jump is set.
struct Viec {
    const QByteArray& than;
    int canh;
    std::optional<ThuNho> thu;
    std::vector<uchar> dong;
    jpeg_progress_mgr tien{};
};

bool giai(jpeg_decompress_struct& c, Loi& loi, Viec& v) {
    if (setjmp(loi.nhay)) return false;
    jpeg_create_decompress(&c);
    v.tien.progress_monitor = tienDo;
    c.progress = &v.tien;
    // Past this the coefficients of a progressive picture are refused, not held.
    c.mem->max_memory_to_use = GiaiMaAnh::boNhoToiDa;
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(v.than.constData()),
                 static_cast<unsigned long>(v.than.size()));
    jpeg_read_header(&c, TRUE);
    const int rong = int(c.image_width);
    const int cao = int(c.image_height);
    if (rong > GiaiMaAnh::canhToiDa || cao > GiaiMaAnh::canhToiDa) return false;
    const int ngan = std::min(rong, cao);
    const int can = std::min(v.canh, ngan);
    c.scale_denom = 8;
    c.scale_num = 1;
    while (c.scale_num < 8 && (qint64(ngan) * c.scale_num + 7) / 8 < can) ++c.scale_num;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&c);
    const int ra = int(c.output_width);
    v.thu.emplace(ra, int(c.output_height), v.canh, false);
    v.dong.resize(size_t(ra) * 4);
    while (c.output_scanline < c.output_height) {
        const int y = int(c.output_scanline);
        JSAMPROW d = v.dong.data();
        jpeg_read_scanlines(&c, &d, 1);
        if (cmyk) {
            // Stored inverted, as Adobe writes it.
            for (int x = 0; x < ra; ++x, d += 4) {
                const int k = d[3];
                d[0] = JSAMPLE(d[0] * k / 255);
                d[1] = JSAMPLE(d[1] * k / 255);
                d[2] = JSAMPLE(d[2] * k / 255);
                d[3] = 255;
            }
        }
        v.thu->them(y, 0, 1, v.dong.data(), ra);
    }
    return true;
}

}  // namespace

QImage doc(const QByteArray& than, int canh) {
    jpeg_decompress_struct c{};
    Loi loi{};
    c.err = jpeg_std_error(&loi.goc);
    loi.goc.error_exit = thoat;
    loi.goc.emit_message = bao;
    Viec v{than, canh, std::nullopt, {}};
    const bool duoc = giai(c, loi, v);
    jpeg_destroy_decompress(&c);
    return duoc ? v.thu->anh() : QImage();
}

}  // namespace GiaiMaJpeg
