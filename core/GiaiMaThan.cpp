#include "core/GiaiMaThan.h"

#include <algorithm>

namespace GoiMang {

namespace {

// What one step of unpacking makes at most, so the cap is checked between small pieces.
constexpr qint64 manhGiai = 64 * 1024;

}  // namespace

GiaiMaThan::~GiaiMaThan() {
    if (dangDung_) inflateEnd(&z_);
}

bool GiaiMaThan::bat(const QByteArray& maHoa) {
    const QByteArray m = maHoa.trimmed().toLower();
    // gzip is taken with a zlib head too, as some hosts send it; deflate is the zlib format.
    const int cuaSo = m == "gzip" || m == "x-gzip" ? 15 + 32 : m == "deflate" ? 15 : 0;
    if (cuaSo == 0) return false;
    dangDung_ = inflateInit2(&z_, cuaSo) == Z_OK;
    gzip_ = cuaSo != 15;
    return dangDung_;
}

bool GiaiMaThan::giai(const char* vao, qint64 n, const std::function<qint64()>& conLai,
                      const std::function<bool(const char*, qint64)>& nhan) {
    coVao_ = coVao_ || n > 0;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(vao));
    z_.avail_in = uInt(n);
    for (;;) {
        if (het_) {
            if (z_.avail_in == 0) return true;
            // Another gzip member follows; anything after a deflate stream is not the body.
            if (!gzip_ || inflateReset(&z_) != Z_OK) return false;
            het_ = false;
        }
        ra_.resize(manhGiai);
        z_.next_out = reinterpret_cast<Bytef*>(ra_.data());
        z_.avail_out = uInt(std::clamp<qint64>(conLai(), 1, manhGiai));
        const uInt truoc = z_.avail_out;
        const int kq = inflate(&z_, Z_NO_FLUSH);
        const qint64 ra = truoc - z_.avail_out;
        if (ra > 0 && !nhan(ra_.constData(), ra)) return true;
        if (kq == Z_STREAM_END) {
            het_ = true;
            continue;
        }
        if (kq == Z_BUF_ERROR || (kq == Z_OK && z_.avail_in == 0 && z_.avail_out > 0)) return true;
        if (kq != Z_OK) return false;
    }
}

}  // namespace GoiMang
