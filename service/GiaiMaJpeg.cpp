#include "service/GiaiMaJpeg.h"

#include "service/GiaiMaAnh.h"
#include "service/HuongAnh.h"
#include "service/ThuNho.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace GiaiMaJpeg {

namespace {

// What the jump must not skip lives here, made before the jump is set.
struct Viec {
    const QByteArray& than;
    int canh;
    std::optional<ThuNho> thu;
    std::vector<uchar> dong;
    jpeg_progress_mgr tien{};
    std::jmp_buf nhay{};
    bool het = false;  // the bytes ran out and libjpeg went on with an end of its own
    bool coExif = false;
    int huong = 1;
};

Viec& viec(j_common_ptr c) {
    return *static_cast<Viec*>(c->client_data);
}

[[noreturn]] void thoat(j_common_ptr c) {
    std::longjmp(viec(c).nhay, 1);
}

// Warnings go nowhere. The bytes ending where only the end marker is missing is a picture, as
// libjpeg reads it; a scan cut short is none (libjpeg would fill it with grey).
void bao(j_common_ptr c, int muc) {
    if (muc >= 0) return;
    if (c->err->msg_code == JWRN_JPEG_EOF) viec(c).het = true;
    if (c->err->msg_code == JWRN_HIT_MARKER && viec(c).het) thoat(c);
}

// A progressive picture is read again with every scan: past what encoders write (a dozen or so),
// more scans would only spend the worker's time.
constexpr int soQuetToiDa = 500;

void tienDo(j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > soQuetToiDa) thoat(c);
}

unsigned docByte(j_decompress_ptr c) {
    jpeg_source_mgr* s = c->src;
    if (s->bytes_in_buffer == 0) s->fill_input_buffer(c);
    --s->bytes_in_buffer;
    return *s->next_input_byte++;
}

// An APP1 segment, read where it lies in the body: the orientation of the first Exif one. Nothing
// of it is kept, however many segments come.
boolean app1(j_decompress_ptr c) {
    const unsigned dai = docByte(c) << 8;
    const long conLai = long(dai | docByte(c)) - 2;
    if (conLai <= 0) return TRUE;
    jpeg_source_mgr* s = c->src;
    const size_t co = std::min(size_t(conLai), s->bytes_in_buffer);
    Viec& v = viec(reinterpret_cast<j_common_ptr>(c));
    if (!v.coExif && co >= 6 && std::memcmp(s->next_input_byte, "Exif\0\0", 6) == 0) {
        v.coExif = true;
        v.huong = HuongAnh::docExif(s->next_input_byte + 6, co - 6);
    }
    s->skip_input_data(c, conLai);
    return TRUE;
}

bool giai(jpeg_decompress_struct& c, Viec& v) {
    if (setjmp(v.nhay)) return false;
    jpeg_create_decompress(&c);
    v.tien.progress_monitor = tienDo;
    c.progress = &v.tien;
    // What libjpeg must hold whole (the coefficients of a progressive picture, or of one whose
    // components come in scans of their own) is refused past this, not held.
    c.mem->max_memory_to_use = GiaiMaAnh::boNhoGiaiMa(v.than);
    jpeg_set_marker_processor(&c, JPEG_APP0 + 1, app1);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(v.than.constData()),
                 static_cast<unsigned long>(v.than.size()));
    jpeg_read_header(&c, TRUE);
    if (v.het) return false;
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
    jpeg_error_mgr loi{};
    c.err = jpeg_std_error(&loi);
    loi.error_exit = thoat;
    loi.emit_message = bao;
    Viec v{than, canh, std::nullopt, {}};
    // Kept by libjpeg through its creation: its errors find the jump there.
    c.client_data = &v;
    const bool duoc = giai(c, v);
    jpeg_destroy_decompress(&c);
    return duoc ? HuongAnh::xoay(v.thu->anh(), v.huong) : QImage();
}

}  // namespace GiaiMaJpeg
