#pragma once
// One HTTP request with bounds of its own, run on a thread of its own: the calling thread only
// waits for the result, however fast, large or packed the reply. The bounds: a whole deadline; a
// deadline and a byte cap for the reply's heads (a head that never ends is cut off there, never
// held whole); optionally a limit on silence; and a cap on the body, checked as the body arrives
// and counted after unpacking (the request asks for gzip or deflate and unpacks them itself, a
// piece at a time). Every request the program makes to a host outside goes through here.
//
// Transport: libcurl, each hop through the system's proxy for its address (as the desktop's
// settings and the environment give it), TLS checked against the system's certificates; a
// request without a User-Agent of its own names "Mozilla/5.0". Redirects are followed as the
// request's redirect policy allows (by default never from https to http), at most the request's
// count of them, without Authorization, Cookie or Proxy-Authorization once they leave the
// origin. A body in an encoding the request did not offer is a corrupt body. Host names and
// proxies are looked up by what the entry point sets, within the request's deadlines; a quit
// ends every request.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class NameResolver;
class SystemProxy;
class QObject;

namespace GoiMang {

// The most bytes the heads of one request may take together (redirects and interim heads
// included); one more ends the request.
inline constexpr qint64 toiDaDau = 64 * 1024;

struct GioiHan {
    // The whole request, from sending to the body's last byte.
    std::chrono::milliseconds han{15000};
    // The most body bytes taken, after unpacking; one more ends the request.
    qint64 toiDaByte = 4 * 1024 * 1024;
    // The longest wait for the next byte of the reply; zero: only the whole deadline counts.
    std::chrono::milliseconds imLang{0};
    // From sending until the head of the reply has come whole (after any redirects).
    std::chrono::milliseconds hanDau{30000};
};

struct KetQua {
    enum class Loi {
        khong,   // a whole reply came (whatever its status)
        mang,    // the connection failed, was refused or broke off, the head passed its cap, or
                 // the body was corrupt
        hetGio,  // a deadline passed
        quaLon,  // the body passed its cap
        ghiTep,  // the body could not be written to its file
    };
    Loi loi = Loi::khong;
    // The HTTP status of a whole reply; absent when none came whole.
    std::optional<int> http;
    // The body of a whole reply (empty when it went to a file).
    QByteArray than;
    // What failed, in Qt's terms, or the file's failed write; no error for a whole reply.
    QNetworkReply::NetworkError maLoi = QNetworkReply::NoError;
    QString moTa;

    bool duoc() const { return loi == Loi::khong; }
};

// Sends `yeuCau` with method `phuong` (and `than` when given). Ends, as failed, when `chu` goes
// (none: only its bounds end it). Never throws.
QCoro::Task<KetQua> goi(QObject* chu, QNetworkRequest yeuCau, QByteArray phuong, std::optional<QByteArray> than,
                        GioiHan gioiHan);

// A GET whose body goes to the file `tep` (made anew) as it arrives, as the host sends it: asked
// for without packing, never unpacked, its raw bytes counted against the cap and the length the
// head states. Ends, as failed, when `chu` goes. The file holds whatever came, also after a
// failure; the caller removes it.
QCoro::Task<KetQua> taiVe(QObject* chu, QNetworkRequest yeuCau, QString tep, GioiHan gioiHan);

// Where every request looks up host names, set before the first request (a numeric host needs
// none; without a resolver a named host is not found).
void datTraTen(std::shared_ptr<NameResolver> traTen);

// Where every request looks up the system's proxies, set before the first request (none: every
// request goes straight to its host).
void datTraProxy(std::shared_ptr<SystemProxy> traProxy);

// At quit, after the event loop: ends every request still running and waits for its thread, so
// that nothing runs in the network or TLS libraries when the exit handlers do. A request made
// later ends at once, cancelled. False when a lookup of the system's proxy is still being
// answered (on a thread of its own, left behind): the library answering it may wait for it in its
// clean-up at exit, so the process should end without the exit handlers.
bool dungHet();

}  // namespace GoiMang
