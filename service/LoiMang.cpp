/*
 * Turns the result of a failed call into text for the user. Two kinds of failure get their own
 * translated sentence, and the rest keep the description that came with the call.
 */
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

QString moTa(const GoiMang::KetQua& kq) {
    using Loi = GoiMang::KetQua::Loi;
    if (kq.loi == Loi::quaLon)
        return NgonNgu::chon(QStringLiteral("Máy chủ trả về quá nhiều dữ liệu."),
                             QStringLiteral("The server's reply was too large."));
    // A cancelled operation counts as a timeout too, so both read alike.
    if (kq.loi == Loi::hetGio || kq.maLoi == QNetworkReply::OperationCanceledError ||
        kq.maLoi == QNetworkReply::TimeoutError)
        return hetGio();
    return kq.moTa;
}

}  // namespace LoiMang
