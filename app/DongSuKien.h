#pragma once
// The top bar's one line about the account's events: an open boss with its time left, a boss
// about to open, or an upcoming event with a countdown.
#include "service/ThongTin.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct DongSuKien {
    QString chu;
    QString link;  // empty when the event has none
    bool nong = false;
    // Where the event's name lies in `chu`: the part a view cuts when the line does not fit, so
    // that the state and the time left always show whole.
    qsizetype tenTu = 0;
    qsizetype tenDai = 0;

    bool operator==(const DongSuKien&) const = default;

    // The urgent candidate when there is one; otherwise they take turns, six ticks each.
    static std::optional<DongSuKien> tinh(const std::optional<ThongTin>& moi, const QDateTime& bayGio, qint64 giay);
    // "2d 5h", "1:00:00", "59:59".
    static QString demNguoc(qint64 giay);
};
