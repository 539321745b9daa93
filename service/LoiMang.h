#pragma once
// How a failed request to the service or the update server is described to the user.
#include <QString>

class QNetworkReply;
namespace GoiMang {
struct KetQua;
}

namespace LoiMang {

// "The request timed out." for a request that ran out of time, in the user's language; the
// system's description of any other failure.
QString moTa(const QNetworkReply& traLoi);
// The same for a bounded request, which may also have ended for a reply too large.
QString moTa(const GoiMang::KetQua& kq);

}  // namespace LoiMang
