#pragma once
// A download host that sends as fast as loopback takes it (or at `tocDo` bytes a second), from a
// thread of its own, so it keeps sending while the thread under test is busy: every connection
// gets a head (without a length unless `baoDoDai`) and then `tong` bytes of 'z' (without end when
// negative), then the connection closes. Counts what it sent and sees the client go.
// Two other hosts: one whose head never ends (header lines without end, fast or paced), and one
// that sends a given reply, head and body, as it stands.
//
//   testsupport::NguonNhanh nguon(256 << 20);
//   QUrl(nguon.url() + "/q.zip") ... nguon.daGui(), nguon.khachDaDi()
//   auto dau = testsupport::NguonNhanh::dauVoTan();        // daGui(): header bytes
//   auto bom = testsupport::NguonNhanh::traLoi(head + body);
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class NguonNhanh {
public:
    explicit NguonNhanh(qint64 tong = -1, bool baoDoDai = false, qint64 tocDo = 0);
    // A status line, then header lines that never end (at `tocDo` bytes a second when set), or
    // with `motDong` one header line that never ends.
    static NguonNhanh dauVoTan(qint64 tocDo = 0, bool motDong = false) {
        return NguonNhanh(-1, false, tocDo, motDong ? QByteArray("X-Dai: ") : QByteArray(), true);
    }
    // `tho` as the whole reply (status line, head, body), then the connection closes.
    static NguonNhanh traLoi(QByteArray tho) { return NguonNhanh(-1, false, 0, std::move(tho), false); }
    ~NguonNhanh();
    NguonNhanh(const NguonNhanh&) = delete;
    NguonNhanh& operator=(const NguonNhanh&) = delete;

    // "http://127.0.0.1:<port>"
    QString url() const;
    // Body bytes (header bytes for a head without end, reply bytes for a given reply) handed to
    // the connections so far.
    qint64 daGui() const { return daGui_.load(); }
    // Connections accepted so far.
    int soKetNoi() const { return soKetNoi_.load(); }
    // The client went (closed or reset) before the body ended, on the last connection.
    bool khachDaDi() const { return khachDaDi_.load(); }
    // The last connection is over, whoever ended it.
    bool xong() const { return xong_.load(); }
    // Waits, without an event loop, until the last connection is over; false after `ms`.
    bool choXong(int ms);
    // The SHA-256 of the body, as 64 lowercase hexadecimal characters (`tong` must be set).
    QString sha256() const;

private:
    NguonNhanh(qint64 tong, bool baoDoDai, qint64 tocDo, QByteArray tho, bool dauVoTan);
    void chay();
    void phucVu(int k);
    // Sends `n` bytes of `p` in pieces (paced at `tocDo_`) until `con` is spent (never when
    // negative); false when the client went.
    bool guiLap(int k, const char* p, size_t n, qint64 con);

    const qint64 tong_;
    const bool baoDoDai_;
    const qint64 tocDo_;
    // The given reply; with a head without end, what starts its one endless line (empty: lines).
    const QByteArray tho_;
    const bool dauVoTan_;
    int nghe_ = -1;
    quint16 cong_ = 0;
    std::atomic<bool> dung_{false};
    std::atomic<qint64> daGui_{0};
    std::atomic<int> soKetNoi_{0};
    std::atomic<bool> khachDaDi_{false};
    std::atomic<bool> xong_{false};
    std::mutex khoaXong_;
    std::condition_variable daXong_;
    std::thread luong_;
};

}  // namespace testsupport
