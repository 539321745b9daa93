#pragma once
// One HTTP request with bounds of its own: a whole deadline (Qt's transfer time-out only counts
// silence, so a reply that trickles would never end), optionally a limit on silence, and a cap on
// the body, checked as the body arrives and counted after unpacking (the request asks for gzip or
// deflate and unpacks them itself, a piece at a time). Every request the program makes to a host
// outside goes through here.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace GoiMang {

struct GioiHan {
    // The whole request, from sending to the body's last byte.
    std::chrono::milliseconds han{15000};
    // The most body bytes taken, after unpacking; one more ends the request.
    qint64 toiDaByte = 4 * 1024 * 1024;
    // The longest wait for the next byte of the reply; zero: only the whole deadline counts.
    std::chrono::milliseconds imLang{0};
};

struct KetQua {
    enum class Loi {
        khong,   // a whole reply came (whatever its status)
        mang,    // the connection failed, was refused or broke off, or the body was corrupt
        hetGio,  // a deadline passed
        quaLon,  // the body passed its cap
        ghiTep,  // the body could not be written to its file
    };
    Loi loi = Loi::khong;
    // The HTTP status of a whole reply; absent when the reply is not HTTP or none came whole.
    std::optional<int> http;
    // The body of a whole reply (empty when it went to a file).
    QByteArray than;
    // Qt's own account of a failed connection, or the file's of a failed write.
    QNetworkReply::NetworkError maLoi = QNetworkReply::NoError;
    QString moTa;

    bool duoc() const { return loi == Loi::khong; }
};

// Sends `yeuCau` with method `phuong` (and `than` when given) through `nam`. Never throws; the
// reply is gone when the task ends.
QCoro::Task<KetQua> goi(QNetworkAccessManager* nam, QNetworkRequest yeuCau, QByteArray phuong,
                        std::optional<QByteArray> than, GioiHan gioiHan);

// A GET whose body goes to the file `tep` (made anew) as it arrives, on a thread of its own: the
// calling thread only waits, however fast or large the body. Ends, as failed, when `chu` goes.
// The file holds whatever came, also after a failure; the caller removes it.
QCoro::Task<KetQua> taiVe(QObject* chu, QNetworkRequest yeuCau, QString tep, GioiHan gioiHan);

}  // namespace GoiMang
