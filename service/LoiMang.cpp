#include "service/LoiMang.h"

#include "core/GoiMang.h"
#include "core/NgonNgu.h"

#include <QNetworkReply>

namespace LoiMang {

namespace {

QString hetGio() {
    return NgonNgu::chon(QStringLiteral("Yêu cầu đã hết thời gian chờ."), QStringLiteral("The request timed out."));
}

}  // namespace

QString moTa(const QNetworkReply& traLoi) {
    // Qt ends a request that passes its transfer time-out by cancelling it. The program cancels
    // none of its requests itself except after a failed write, which its caller tells as such.
    const QNetworkReply::NetworkError loi = traLoi.error();
    if (loi == QNetworkReply::OperationCanceledError || loi == QNetworkReply::TimeoutError) return hetGio();
    return traLoi.errorString();
}

QString moTa(const GoiMang::KetQua& kq) {
    using Loi = GoiMang::KetQua::Loi;
    if (kq.loi == Loi::quaLon)
        return NgonNgu::chon(QStringLiteral("Máy chủ trả về quá nhiều dữ liệu."),
                             QStringLiteral("The server's reply was too large."));
    if (kq.loi == Loi::hetGio || kq.maLoi == QNetworkReply::OperationCanceledError ||
        kq.maLoi == QNetworkReply::TimeoutError)
        return hetGio();
    return kq.moTa;
}

}  // namespace LoiMang
