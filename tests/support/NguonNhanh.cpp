/*
 * Listens on a loopback port and serves connections one after another from a single thread, which
 * the constructor starts and the destructor stops and joins. For each connection the accept loop
 * reads the request, sends the chosen kind of reply through one paced send loop, closes it and
 * wakes waiters. The stop flag, byte count and connection state are atomics shared with the test's
 * thread, and waits inside the loops last at most 50 ms so a stop is soon noticed.
 */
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

NguonNhanh::NguonNhanh(qint64 tong, bool baoDoDai, qint64 tocDo) : NguonNhanh(tong, baoDoDai, tocDo, {}, false) {}

// A negative `tong` means a body without end, so no length is announced for it even when asked.
NguonNhanh::NguonNhanh(qint64 tong, bool baoDoDai, qint64 tocDo, QByteArray tho, bool dauVoTan)
    : tong_(tong), baoDoDai_(baoDoDai && tong >= 0), tocDo_(tocDo), tho_(std::move(tho)), dauVoTan_(dauVoTan) {
    // The address keeps port 0, so the system picks a free port and getsockname reads back which.
    nghe_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (nghe_ < 0 || ::bind(nghe_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(nghe_, 8) != 0 ||
        ::getsockname(nghe_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("NguonNhanh: cannot listen on 127.0.0.1");
    cong_ = ntohs(a.sin_port);
    // Started last: the thread uses the listening socket at once.
    luong_ = std::thread([this] { chay(); });
}

NguonNhanh::~NguonNhanh() {
    dung_ = true;
    ::shutdown(nghe_, SHUT_RDWR);
    // Joined before the close, so the thread never polls a descriptor number that has been given
    // back.
    luong_.join();
    ::close(nghe_);
}

QString NguonNhanh::url() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(cong_);
}

QString NguonNhanh::sha256() const {
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QByteArray phan(manh, 'z');
    // Hashes the body piecewise: 300 KiB goes in as 256 KiB, then 44 KiB. A negative total hashes
    // as an empty body.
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
        {
            // Set under the lock so that a waiter in choXong() that has just seen false cannot
            // miss the notification.
            const std::lock_guard khoa(khoaXong_);
            xong_ = true;
        }
        daXong_.notify_all();
    }
}

bool NguonNhanh::choXong(int ms) {
    std::unique_lock khoa(khoaXong_);
    return daXong_.wait_for(khoa, std::chrono::milliseconds(ms), [this] { return xong_.load(); });
}

void NguonNhanh::phucVu(int k) {
    // The request: read until its blank line.
    std::string yeuCau;
    char doc[4096];
    while (yeuCau.find("\r\n\r\n") == std::string::npos) {
        pollfd p{k, POLLIN, 0};
        if (dung_ || ::poll(&p, 1, 50) < 0) return;
        // Nothing arrived within 50 ms: look at the stop flag again.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(k, doc, sizeof doc, 0);
        if (n <= 0) return;
        yeuCau.append(doc, size_t(n));
    }
    if (!tho_.isEmpty() && !dauVoTan_) {
        guiLap(k, tho_.constData(), size_t(tho_.size()), tho_.size());
        ::shutdown(k, SHUT_WR);
        return;
    }
    if (dauVoTan_) {
        const std::string dong = "HTTP/1.1 200 OK\r\n" + tho_.toStdString();
        // Without a given start, whole 100-byte header lines are repeated up to 262,200 bytes, so
        // going back to the start of the block never splits a line.
        std::string lap;
        while (lap.size() < size_t(manh)) lap += tho_.isEmpty() ? "X-Them: " + std::string(90, 'z') + "\r\n" : "z";
        if (::send(k, dong.data(), dong.size(), MSG_NOSIGNAL) != ssize_t(dong.size())) return;
        // An endless send returns only when the client goes or the host stops; the stop flag tells
        // which.
        if (!guiLap(k, lap.data(), lap.size(), -1)) khachDaDi_ = !dung_;
        return;
    }
    std::string dau = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    // Without this line the client learns the body's end from the connection closing.
    if (baoDoDai_) dau += "Content-Length: " + std::to_string(tong_) + "\r\n";
    dau += "\r\n";
    if (::send(k, dau.data(), dau.size(), MSG_NOSIGNAL) != ssize_t(dau.size())) return;
    const std::vector<char> phan(manh, 'z');
    const bool het = guiLap(k, phan.data(), phan.size(), tong_);
    if (!het) khachDaDi_ = !dung_;
    ::shutdown(k, SHUT_WR);
}

bool NguonNhanh::guiLap(int k, const char* p, size_t n, qint64 con) {
    const auto batDau = std::chrono::steady_clock::now();
    qint64 daGuiDay = 0;
    size_t o = 0;  // where the next piece starts in `p`
    while (!dung_ && (con < 0 || con > 0)) {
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
        pollfd q{k, POLLOUT, 0};
        if (::poll(&q, 1, 50) <= 0) continue;
        if (q.revents & (POLLERR | POLLHUP)) return false;
        // A paced piece is about 10 ms worth, at least one byte: 10 bytes at 1000 a second.
        const qint64 buoc = tocDo_ > 0 ? std::min<qint64>(manh, std::max<qint64>(tocDo_ / 100, 1)) : manh;
        // Never past the end of `p`, where the next piece starts over from its beginning.
        const size_t muon = size_t(std::min<qint64>({con < 0 ? buoc : std::min(con, buoc), qint64(n - o)}));
        // A client that has gone gives an error here instead of SIGPIPE, and a full buffer returns
        // to the poll instead of blocking.
        const ssize_t m = ::send(k, p + o, muon, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (m < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (m <= 0) return false;
        daGui_ += m;
        daGuiDay += m;
        o = (o + size_t(m)) % n;
        if (con > 0) con -= m;
    }
    // Also false when the host stops with bytes left, so callers check the stop flag.
    return con == 0;
}

}  // namespace testsupport
