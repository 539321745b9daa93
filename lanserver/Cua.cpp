#include "lanserver/Cua.h"

#include "core/Chu.h"
#include "lanserver/DiaChiNha.h"
#include "lanserver/NhatKy.h"
#include "lanserver/Tay.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A listening socket on `diaChi`:`cong`, non-blocking; -1 with errno set when it cannot be had.
// "Any" listens on IPv6 and IPv4 alike where the system has IPv6.
int moNghe(const QHostAddress& diaChi, quint16 cong, int hangDoi) {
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

Cua::Cua(LuongPhucVu& luong, const WebNha::CauHinh& cauHinh, std::shared_ptr<TrangThaiChung> chung)
    : luong_(luong), so_(luong.dangKy(this)), cauHinh_(cauHinh), chung_(std::move(chung)) {}

Cua::~Cua() {
    dung();
}

void Cua::bat() {
    const int fd = moNghe(cauHinh_.diaChi, cauHinh_.cong, hangDoiNghe);
    if (fd < 0) {
        const QString loi = qt_error_string(errno);
        qCWarning(nhatKyLanserver) << "Cannot listen on" << cauHinh_.diaChi.toString() << "port" << cauHinh_.cong << ":"
                                   << loi;
        datLoi(loi);
        return;
    }
    if (!luong_.theo(fd, EPOLLIN, so_, 0)) {
        datLoi(qt_error_string(errno));
        ::close(fd);
        return;
    }
    nghe_ = fd;
    const std::lock_guard khoa(chung_->khoa);
    chung_->cong = congCua(fd);
}

void Cua::thuLai() {
    {
        const std::lock_guard khoa(chung_->khoa);
        if (nghe_ >= 0 && !chung_->loi) return;
        chung_->loi.reset();
        chung_->cong = 0;
    }
    qCDebug(nhatKyLanserver) << "Listening again on port" << cauHinh_.cong;
    dongNghe();
    bat();
}

void Cua::dongNghe() {
    nghiDen_ = DongHo::time_point::max();
    if (nghe_ >= 0) ::close(nghe_);
    nghe_ = -1;
}

void Cua::dung() {
    daDung_ = true;
    noNhuong_ = 0;
    dongNghe();
    for (const int fd : cho_) ::close(fd);
    cho_.clear();
}

void Cua::daDu(quint64 id) {
    const std::lock_guard khoa(khoaDoc_);
    dangDoc_.erase(id);
}

void Cua::motDong(quint64 id) {
    daDu(id);
    // Only a close from a full house can let a waiting connection in.
    if (dangMo_.fetch_sub(1) >= cauHinh_.toiDaKetNoi) luong_.gui([this] { tiep(); });
}

void Cua::sanSang(std::uint64_t, std::uint32_t) {
    // What was accepted in this round is dealt out together: one hand-over per hand.
    size_t moi = 0;
    for (int lan = 0; lan < nhanMotLuot && nghe_ >= 0; ++lan) {
        sockaddr_storage diaChi{};
        socklen_t dai = sizeof diaChi;
        const int fd = ::accept4(nghe_, reinterpret_cast<sockaddr*>(&diaChi), &dai, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // Strangers get no answer at all, and take no place.
            if (laDiaChiNha(reinterpret_cast<const sockaddr*>(&diaChi))) {
                cho_.push_back(fd);
                ++moi;
            } else {
                qCDebug(nhatKyLanserver) << "Refused a peer outside the home network";
                ::close(fd);
            }
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (loiMotKetNoi(errno)) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors is a moment of overload, not a broken listener: accepting pauses
            // and starts again a little later, once some connections are gone.
            nghiDen_ = DongHo::now() + nghiHetMoTa;
            qCInfo(nhatKyLanserver) << "Accept paused:" << qt_error_string(errno);
        } else {
            const QString loi = qt_error_string(errno);
            qCInfo(nhatKyLanserver) << "Accept failed:" << loi;
            datLoi(loi);
        }
        luong_.doi(nghe_, 0, so_, 0);
        break;
    }
    if (moi > 0) nhan(moi);
}

void Cua::denHen(DongHo::time_point bayGio) {
    if (bayGio < nghiDen_) return;
    nghiDen_ = DongHo::time_point::max();
    if (nghe_ >= 0) luong_.doi(nghe_, EPOLLIN, so_, 0);
}

void Cua::datLoi(const QString& moTa) {
    const QString loi = Chu::congLoi(cauHinh_.cong) + QStringLiteral(": ") + moTa;
    const std::lock_guard khoa(chung_->khoa);
    chung_->loi = loi;
}

void Cua::nhan(size_t moi) {
    tiep();
    if (cho_.empty()) return;
    // Every place is taken: for each newcomer that has to wait, the connection that has waited
    // longest for its request makes room.
    noNhuong_ += std::min(moi, cho_.size());
    nhuongCho();
    while (cho_.size() > toiDaCho) boCho();
}

// Closes one waiting connection, the oldest that has sent nothing, else the oldest.
void Cua::boCho() {
    auto bo = cho_.begin();
    for (auto it = cho_.begin(); it != cho_.end(); ++it) {
        int coSan = 0;
        if (::ioctl(*it, FIONREAD, &coSan) == 0 && coSan == 0) {
            bo = it;
            break;
        }
    }
    qCDebug(nhatKyLanserver) << "Full: a waiting connection closed to make room";
    ::close(*bo);
    cho_.erase(bo);
}

// For each waiting connection, asks the hand of the connection that has waited longest
// for its request to drop it. When none can be dropped (every place is being answered),
// the next close lets the waiting ones in.
void Cua::nhuongCho() {
    noNhuong_ = std::min(noNhuong_, cho_.size());
    while (noNhuong_ > 0) {
        std::optional<std::pair<quint64, size_t>> chon;
        {
            const std::lock_guard khoa(khoaDoc_);
            if (dangDoc_.empty()) return;
            const auto it = dangDoc_.begin();
            chon.emplace(it->first, it->second);
            dangDoc_.erase(it);
        }
        --noNhuong_;
        Tay* tay = tay_[chon->second].tay;
        tay_[chon->second].luong->gui([tay, id = chon->first] { tay->nhuong(id); });
    }
}

void Cua::giao(int fd) {
    if (daDung_) {
        ::close(fd);
        return;
    }
    dangMo_.fetch_add(1);
    const size_t chiSo = luot_++ % tay_.size();
    const quint64 id = ++soKetNoi_;
    {
        const std::lock_guard khoa(khoaDoc_);
        dangDoc_.emplace_hint(dangDoc_.end(), id, chiSo);
    }
    if (tay_[chiSo].luong == &luong_) {
        tay_[chiSo].tay->mo(fd, id);
        return;
    }
    phat_.resize(tay_.size());
    phat_[chiSo].emplace_back(fd, id);
}

// Sends each hand on another thread what it was given in this round, in one hand-over.
void Cua::phat() {
    for (size_t i = 0; i < phat_.size(); ++i) {
        if (phat_[i].empty()) continue;
        // Closed by the holder if the hand's thread ends before they are served.
        auto giu = std::shared_ptr<std::vector<std::pair<int, quint64>>>(
            new std::vector<std::pair<int, quint64>>(std::move(phat_[i])), [](std::vector<std::pair<int, quint64>>* p) {
                for (const auto& [fd, id] : *p)
                    if (fd >= 0) ::close(fd);
                delete p;
            });
        phat_[i].clear();
        tay_[i].luong->gui([t = tay_[i].tay, giu] {
            for (auto& [fd, id] : *giu) t->mo(std::exchange(fd, -1), id);
        });
    }
}

void Cua::tiep() {
    while (!cho_.empty() && dangMo_.load() < cauHinh_.toiDaKetNoi) {
        const int fd = cho_.front();
        cho_.pop_front();
        giao(fd);
    }
    // Handed over before any drop is asked for, so a hand never hears of a connection it has not got.
    phat();
    if (!cho_.empty()) nhuongCho();
}
