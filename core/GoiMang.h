#pragma once
// One HTTP request with bounds of its own: a whole deadline (Qt's transfer time-out only counts
// silence, so a reply that trickles would never end) and a cap on the body, checked as the body
// arrives. Every request the program makes to a host outside goes through here.
#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace GoiMang {

struct GioiHan {
    // The whole request, from sending to the body's last byte.
    std::chrono::milliseconds han{15000};
    // The most body bytes taken; one more ends the request.
    qint64 toiDaByte = 4 * 1024 * 1024;
};

struct KetQua {
    enum class Loi {
        khong,   // a whole reply came (whatever its status)
        mang,    // the connection failed, was refused or broke off
        hetGio,  // the deadline passed
        quaLon,  // the body passed its cap
    };
    Loi loi = Loi::khong;
    // The HTTP status of a whole reply; absent when the reply is not HTTP or none came whole.
    std::optional<int> http;
    // The body of a whole reply.
    QByteArray than;
    // Qt's own account of a failed connection.
    QNetworkReply::NetworkError maLoi = QNetworkReply::NoError;
    QString moTa;

    bool duoc() const { return loi == Loi::khong; }
};

// Sends `yeuCau` with method `phuong` (and `than` when given) through `nam`. Never throws; the
// reply is gone when the task ends.
QCoro::Task<KetQua> goi(QNetworkAccessManager* nam, QNetworkRequest yeuCau, QByteArray phuong,
                        std::optional<QByteArray> than, GioiHan gioiHan);

}  // namespace GoiMang
