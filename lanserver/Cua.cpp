#include "lanserver/Cua.h"

#include "core/Chu.h"
#include "lanserver/DiaChiNha.h"
#include "lanserver/NhatKy.h"
#include "lanserver/Tay.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A listening socket on `diaChi`:`cong`, non-blocking; -1 with errno set when it cannot be had.
// "Any" listens on IPv6 and IPv4 alike where the system has IPv6.
int moCongNghe(const QHostAddress& diaChi, quint16 cong, int hangDoi) {
    sockaddr_storage dc{};
    socklen_t dai = 0;
    bool haiNgan = false;  // IPv6 socket that takes IPv4 too
    const auto v4 = [&](quint32 ip) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(cong);
        a.sin_addr.s_addr = htonl(ip);
        std::memcpy(&dc, &a, sizeof a);
        dai = sizeof a;
    };
    const auto v6 = [&](const Q_IPV6ADDR& ip) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(cong);
        std::memcpy(&a.sin6_addr, &ip, sizeof ip);
        std::memcpy(&dc, &a, sizeof a);
        dai = sizeof a;
    };
    if (diaChi == QHostAddress(QHostAddress::Any)) {
        v6(Q_IPV6ADDR{});
        haiNgan = true;
    } else if (diaChi.protocol() == QAbstractSocket::IPv4Protocol) {
        v4(diaChi.toIPv4Address());
    } else if (diaChi.protocol() == QAbstractSocket::IPv6Protocol) {
        v6(diaChi.toIPv6Address());
    } else {
        errno = EAFNOSUPPORT;
        return -1;
    }
    int fd = ::socket(dc.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && haiNgan && errno == EAFNOSUPPORT) {
        // No IPv6 here: every IPv4 address.
        v4(INADDR_ANY);
        haiNgan = false;
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) return -1;
    const int bat = 1;
    const int tat = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &bat, sizeof bat);
    if (haiNgan) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &tat, sizeof tat);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&dc), dai) != 0 || ::listen(fd, hangDoi) != 0) {
        const int loi = errno;
        ::close(fd);
        errno = loi;
        return -1;
    }
    return fd;
}

// Whether a connection waits on listener `fd`; asked without a descriptor to spare.
bool coKetNoiDoi(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

quint16 congCua(int fd) {
    sockaddr_storage dc{};
    socklen_t dai = sizeof dc;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&dc), &dai) != 0) return 0;
    if (dc.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&dc)->sin_port);
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&dc)->sin6_port);
}

// Errors of one connection that accept() passes on; the listener itself is fine.
bool loiMotKetNoi(int loi) {
    switch (loi) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH: return true;
    default: return false;
    }
}

}  // namespace

Cua::Cua(LuongPhucVu& luong, size_t chiSo, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung,
         std::shared_ptr<GheNgoi> ngoi)
    : luong_(luong), so_(luong.dangKy(this)), chiSo_(chiSo), cauHinh_(cauHinh), chung_(std::move(chung)),
      ngoi_(std::move(ngoi)) {}

Cua::~Cua() {
    dung();
}

int Cua::moNghe() {
    const int fd = moCongNghe(cauHinh_.diaChi, cauHinh_.cong, hangDoiNghe);
    if (fd < 0) {
        const QString loi = qt_error_string(errno);
        qCWarning(nhatKyLanserver) << "Cannot listen on" << cauHinh_.diaChi.toString() << "port" << cauHinh_.cong << ":"
                                   << loi;
        datLoi(loi);
        return -1;
    }
    nghe(fd);
    if (nghe_ < 0) return -1;
    const std::lock_guard khoa(chung_->khoa);
    chung_->cong = congCua(fd);
    return fd;
}

void Cua::nghe(int fd) {
    dongNghe();
    if (fd < 0) {
        qCWarning(nhatKyLanserver) << "A serving thread cannot share the listener:" << qt_error_string(errno);
        return;
    }
    nghe_ = fd;
    if (theoNghe()) return;
    datLoi(qt_error_string(errno));
    ::close(fd);
    nghe_ = -1;
}

// Every door watches the listener; each new connection wakes one of those waiting, not all.
bool Cua::theoNghe() {
    dangTheo_ = luong_.theo(nghe_, EPOLLIN | EPOLLEXCLUSIVE, so_, 0) ||
                (errno == EINVAL && luong_.theo(nghe_, EPOLLIN, so_, 0));  // a kernel without it
    return dangTheo_;
}

void Cua::boTheo() {
    if (dangTheo_) luong_.bo(nghe_);
    dangTheo_ = false;
}

bool Cua::conNghe() {
    const std::lock_guard khoa(chung_->khoa);
    if (nghe_ >= 0 && !chung_->loi) return true;
    chung_->loi.reset();
    chung_->cong = 0;
    return false;
}

void Cua::dongNghe() {
    boTheo();
    nghiDen_ = DongHo::time_point::max();
    // A copy closed while the socket stays open elsewhere would stay on the ready list.
    if (nghe_ >= 0) ::close(nghe_);
    nghe_ = -1;
}

void Cua::dung() {
    dongNghe();
    GheNgoi::PhongCho& p = ngoi_->phong;
    const std::lock_guard khoa(p.khoa);
    p.daDong = true;
    p.noNhuong = 0;
    for (const int fd : p.cho) ::close(fd);
    p.cho.clear();
    ngoi_->capNhat();
}

void Cua::daDu(quint64 id) {
    ngoi_->xongDoc(chiSo_, id);
}

void Cua::motDong(quint64 id) {
    daDu(id);
    // Only a close from a full house can let a waiting connection in.
    if (ngoi_->ra()) luong_.gui([this] { tiep(); });
}

void Cua::sanSang(std::uint64_t, std::uint32_t) {
    for (int lan = 0; lan < nhanMotLuot && dangTheo_; ++lan) {
        sockaddr_storage diaChi{};
        socklen_t dai = sizeof diaChi;
        const int fd = ::accept4(nghe_, reinterpret_cast<sockaddr*>(&diaChi), &dai, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // Strangers get no answer at all, and take no place.
            if (!laDiaChiNha(reinterpret_cast<const sockaddr*>(&diaChi))) {
                qCDebug(nhatKyLanserver) << "Refused a peer outside the home network";
                ::close(fd);
            } else if (!ngoi_->coNguoiCho() && ngoi_->vao()) {
                giao(fd);
            } else {
                nhan(fd);
            }
            continue;
        }
        // Another door took it first.
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (loiMotKetNoi(errno)) continue;
        const int loiNhan = errno;
        const bool hetMoTa = loiNhan == EMFILE || loiNhan == ENFILE;
        // Accept reports the lack of a descriptor before it looks for a connection: with none
        // waiting, nothing needs room.
        if (hetMoTa && !coKetNoiDoi(nghe_)) break;
        boTheo();
        if (hetMoTa && nhuongMoTa()) break;
        if (hetMoTa || loiNhan == ENOBUFS || loiNhan == ENOMEM) {
            // Out of descriptors is a moment of overload, not a broken listener: accepting pauses
            // and starts again a little later, once some connections are gone.
            nghiDen_ = DongHo::now() + nghiHetMoTa;
            qCInfo(nhatKyLanserver) << "Accept paused:" << qt_error_string(loiNhan);
        } else {
            const QString loi = qt_error_string(loiNhan);
            qCInfo(nhatKyLanserver) << "Accept failed:" << loi;
            // Not watched again until a new start; the socket stays open till then.
            datLoi(loi);
        }
        break;
    }
}

void Cua::denHen(DongHo::time_point bayGio) {
    if (bayGio < nghiDen_) return;
    nghiDen_ = DongHo::time_point::max();
    if (nghe_ >= 0 && !theoNghe()) datLoi(qt_error_string(errno));
}

void Cua::datLoi(const QString& moTa) {
    const QString loi = Chu::congLoi(cauHinh_.cong) + QStringLiteral(": ") + moTa;
    const std::lock_guard khoa(chung_->khoa);
    chung_->loi = loi;
}

// A newcomer that found every place taken waits, and the connection that has waited longest
// for its request makes room. The room is trimmed at once, so the server never holds more
// descriptors than its places and its room.
void Cua::nhan(int fd) {
    std::vector<std::pair<quint64, size_t>> nhuong;
    {
        GheNgoi::PhongCho& p = ngoi_->phong;
        const std::lock_guard khoa(p.khoa);
        if (p.daDong) {
            ::close(fd);
            return;
        }
        p.cho.push_back(fd);
        // A place may have come free since it found none: the close that freed it queued its
        // look at the room behind this lock.
        vaoTu(1, nhuong);
        while (p.cho.size() > size_t(std::max(1, cauHinh_.toiDaCho))) boCho();
        ngoi_->capNhat();
    }
    xinNhuong(nhuong);
}

// The process has no descriptor left to accept with: the connection that has waited longest
// for its request makes room, as when the house is full, and accepting starts again once it
// has gone. One at a time, whichever door runs short. False when no connection can (every one
// is being answered) or one is already going.
bool Cua::nhuongMoTa() {
    if (ngoi_->nhuongMoTa.exchange(true)) return false;
    const std::optional<std::pair<quint64, size_t>> chon = ngoi_->layCuNhat();
    if (!chon) {
        ngoi_->nhuongMoTa = false;
        return false;
    }
    qCDebug(nhatKyLanserver) << "Out of descriptors: a connection closed to make room";
    Tay* tay = tay_[chon->second].tay;
    tay_[chon->second].luong->gui([tay, id = chon->first, luong = &luong_, cua = this] {
        tay->nhuong(id);
        luong->gui([cua] { cua->theoLai(); });
    });
    return true;
}

// After a connection made room for want of descriptors; a listener stopped or opened again
// meanwhile is left as it is.
void Cua::theoLai() {
    ngoi_->nhuongMoTa = false;
    if (nghe_ < 0 || dangTheo_ || nghiDen_ != DongHo::time_point::max()) return;
    if (!theoNghe()) datLoi(qt_error_string(errno));
}

// Closes one waiting connection, the oldest that has sent nothing, else the oldest. Under the
// room's lock.
void Cua::boCho() {
    std::deque<int>& cho = ngoi_->phong.cho;
    auto bo = cho.begin();
    for (auto it = cho.begin(); it != cho.end(); ++it) {
        int coSan = 0;
        if (::ioctl(*it, FIONREAD, &coSan) == 0 && coSan == 0) {
            bo = it;
            break;
        }
    }
    qCDebug(nhatKyLanserver) << "Full: a waiting connection closed to make room";
    ::close(*bo);
    cho.erase(bo);
}

// Under the room's lock: gives the free places to those waiting, in the order they came; then,
// for each of the `soMoi` newcomers left waiting and any still owed, picks the connection that
// has waited longest for its request to make room. When none can be dropped (every place is
// being answered), the next close lets the waiting ones in.
void Cua::vaoTu(size_t soMoi, std::vector<std::pair<quint64, size_t>>& nhuong) {
    GheNgoi::PhongCho& p = ngoi_->phong;
    while (!p.cho.empty() && ngoi_->vao()) {
        const int fd = p.cho.front();
        p.cho.pop_front();
        giao(fd);
    }
    p.noNhuong = std::min(p.noNhuong + soMoi, p.cho.size());
    while (p.noNhuong > 0) {
        const std::optional<std::pair<quint64, size_t>> chon = ngoi_->layCuNhat();
        if (!chon) return;
        --p.noNhuong;
        nhuong.push_back(*chon);
    }
}

// Gives `fd` the place it has just taken, on this thread's hand.
void Cua::giao(int fd) {
    const quint64 id = ngoi_->soMoi();
    ngoi_->batDoc(chiSo_, id);
    tay_[chiSo_].tay->mo(fd, id);
}

// A close from a full house: those waiting come in.
void Cua::tiep() {
    std::vector<std::pair<quint64, size_t>> nhuong;
    {
        GheNgoi::PhongCho& p = ngoi_->phong;
        const std::lock_guard khoa(p.khoa);
        if (p.cho.empty()) return;
        vaoTu(0, nhuong);
        ngoi_->capNhat();
    }
    xinNhuong(nhuong);
}

// Asks each chosen connection's hand to drop it. The hand has it: it took it on its own thread
// before it was listed.
void Cua::xinNhuong(const std::vector<std::pair<quint64, size_t>>& nhuong) {
    for (const auto& [id, chiSo] : nhuong) {
        Tay* tay = tay_[chiSo].tay;
        tay_[chiSo].luong->gui([tay, id] { tay->nhuong(id); });
    }
}
