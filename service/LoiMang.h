#pragma once
// How a failed request to the service or the update server is described to the user.
#include <QString>

namespace GoiMang {
struct KetQua;
}

namespace LoiMang {

// In the user's language, "The request timed out." for a call that ran out of time and "The
// server's reply was too large." for one past its cap; the call's own description of any other
// failure.
QString moTa(const GoiMang::KetQua& kq);

}  // namespace LoiMang
