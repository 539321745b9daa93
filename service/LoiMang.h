#pragma once
// How a failed request to the service or the update server is described to the user.
#include <QString>

class QNetworkReply;

namespace LoiMang {

// "The request timed out." for a request that ran out of time, in the user's language; the
// system's description of any other failure.
QString moTa(const QNetworkReply& traLoi);

}  // namespace LoiMang
