#pragma once
// A download host that sends as fast as loopback takes it (or at `tocDo` bytes a second), from a
// thread of its own, so it keeps sending while the thread under test is busy: every connection
// gets a head (without a length unless `baoDoDai`) and then `tong` bytes of 'z' (without end when
// negative), then the connection closes. Counts what it sent and sees the client go.
//
//   testsupport::NguonNhanh nguon(256 << 20);
//   QUrl(nguon.url() + "/q.zip") ... nguon.daGui(), nguon.khachDaDi()
#include <QString>

#include <atomic>
#include <thread>

namespace testsupport {

class NguonNhanh {
public:
    explicit NguonNhanh(qint64 tong = -1, bool baoDoDai = false, qint64 tocDo = 0);
    ~NguonNhanh();
    NguonNhanh(const NguonNhanh&) = delete;
    NguonNhanh& operator=(const NguonNhanh&) = delete;

    // "http://127.0.0.1:<port>"
    QString url() const;
    // Body bytes handed to the connections so far.
    qint64 daGui() const { return daGui_.load(); }
    // Connections accepted so far.
    int soKetNoi() const { return soKetNoi_.load(); }
    // The client went (closed or reset) before the body ended, on the last connection.
    bool khachDaDi() const { return khachDaDi_.load(); }
    // The last connection is over, whoever ended it.
    bool xong() const { return xong_.load(); }
    // The SHA-256 of the body, as 64 lowercase hexadecimal characters (`tong` must be set).
    QString sha256() const;

private:
    void chay();
    void phucVu(int k);

    const qint64 tong_;
    const bool baoDoDai_;
    const qint64 tocDo_;
    int nghe_ = -1;
    quint16 cong_ = 0;
    std::atomic<bool> dung_{false};
    std::atomic<qint64> daGui_{0};
    std::atomic<int> soKetNoi_{0};
    std::atomic<bool> khachDaDi_{false};
    std::atomic<bool> xong_{false};
    std::thread luong_;
};

}  // namespace testsupport
