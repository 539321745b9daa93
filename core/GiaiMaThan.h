#pragma once
// A gzip or deflate body unpacked a piece at a time, so that its cap is checked between small
// pieces and a bomb never grows in memory.
#include <QByteArray>

#include <zlib.h>

#include <functional>

namespace GoiMang {

class GiaiMaThan {
public:
    GiaiMaThan() = default;
    GiaiMaThan(const GiaiMaThan&) = delete;
    GiaiMaThan& operator=(const GiaiMaThan&) = delete;
    ~GiaiMaThan();

    // False for an encoding this side did not ask for.
    bool bat(const QByteArray& maHoa);
    // The last stream ended where the body did (an empty body is whole too).
    bool tron() const { return !dangDung_ || het_ || !coVao_; }

    // Unpacks `n` bytes at `vao` and hands each piece to `nhan`, asking no more than `conLai()`
    // bytes of it; stops when `nhan` says so. False when the data is corrupt.
    bool giai(const char* vao, qint64 n, const std::function<qint64()>& conLai,
              const std::function<bool(const char*, qint64)>& nhan);

private:
    z_stream z_{};
    QByteArray ra_;
    bool dangDung_ = false;
    bool gzip_ = false;
    bool het_ = false;
    bool coVao_ = false;
};

}  // namespace GoiMang
