#include "NguonNhanh.h"

#include <QCryptographicHash>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

namespace {

constexpr qint64 manh = 256 * 1024;

}  // namespace

NguonNhanh::NguonNhanh(qint64 tong, bool baoDoDai, qint64 tocDo)
    : tong_(tong), baoDoDai_(baoDoDai && tong >= 0), tocDo_(tocDo) {
    nghe_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (nghe_ < 0 || ::bind(nghe_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(nghe_, 8) != 0 ||
        ::getsockname(nghe_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("NguonNhanh: cannot listen on 127.0.0.1");
    cong_ = ntohs(a.sin_port);
    luong_ = std::thread([this] { chay(); });
}

NguonNhanh::~NguonNhanh() {
    dung_ = true;
    ::shutdown(nghe_, SHUT_RDWR);
    luong_.join();
    ::close(nghe_);
}

QString NguonNhanh::url() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(cong_);
}

QString NguonNhanh::sha256() const {
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QByteArray phan(manh, 'z');
    for (qint64 con = std::max<qint64>(tong_, 0); con > 0; con -= manh)
        h.addData(QByteArrayView(phan.constData(), std::min(con, manh)));
    return QString::fromLatin1(h.result().toHex());
}

void NguonNhanh::chay() {
    while (!dung_) {
        pollfd p{nghe_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int k = ::accept4(nghe_, nullptr, nullptr, SOCK_CLOEXEC);
        if (k < 0) continue;
        ++soKetNoi_;
        khachDaDi_ = false;
        xong_ = false;
        phucVu(k);
        ::close(k);
        xong_ = true;
    }
}

void NguonNhanh::phucVu(int k) {
    // The request: read until its blank line.
    std::string yeuCau;
    char doc[4096];
    while (yeuCau.find("\r\n\r\n") == std::string::npos) {
        pollfd p{k, POLLIN, 0};
        if (dung_ || ::poll(&p, 1, 50) < 0) return;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(k, doc, sizeof doc, 0);
        if (n <= 0) return;
        yeuCau.append(doc, size_t(n));
    }
    std::string dau = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    if (baoDoDai_) dau += "Content-Length: " + std::to_string(tong_) + "\r\n";
    dau += "\r\n";
    if (::send(k, dau.data(), dau.size(), MSG_NOSIGNAL) != ssize_t(dau.size())) return;
    const std::vector<char> phan(manh, 'z');
    qint64 con = tong_;
    const auto batDau = std::chrono::steady_clock::now();
    qint64 daGuiDay = 0;
    while (!dung_ && (tong_ < 0 || con > 0)) {
        if (tocDo_ > 0) {
            // Paced: no byte before its time.
            const auto den = batDau + std::chrono::microseconds(daGuiDay * 1'000'000 / tocDo_);
            if (std::chrono::steady_clock::now() < den) {
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    den - std::chrono::steady_clock::now(), std::chrono::milliseconds(50)));
                continue;
            }
        }
        // A client that stops reading leaves this waiting, not spinning; one that goes ends it.
        pollfd p{k, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) break;
        const qint64 buoc = tocDo_ > 0 ? std::min<qint64>(manh, std::max<qint64>(tocDo_ / 100, 1)) : manh;
        const size_t muon = size_t(tong_ < 0 ? buoc : std::min(con, buoc));
        const ssize_t n = ::send(k, phan.data(), muon, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) break;
        daGui_ += n;
        daGuiDay += n;
        if (tong_ >= 0) con -= n;
    }
    if (tong_ < 0 || con > 0) khachDaDi_ = !dung_;
    ::shutdown(k, SHUT_WR);
}

}  // namespace testsupport
