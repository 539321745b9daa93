#include "service/LoiMang.h"

#include "core/NgonNgu.h"

#include <QNetworkReply>

namespace LoiMang {

QString moTa(const QNetworkReply& traLoi) {
    // Qt ends a request that passes its transfer time-out by cancelling it. The program cancels
    // none of its requests itself except after a failed write, which its caller tells as such.
    const QNetworkReply::NetworkError loi = traLoi.error();
    if (loi == QNetworkReply::OperationCanceledError || loi == QNetworkReply::TimeoutError)
        return NgonNgu::chon(QStringLiteral("Yêu cầu đã hết thời gian chờ."), QStringLiteral("The request timed out."));
    return traLoi.errorString();
}

}  // namespace LoiMang
