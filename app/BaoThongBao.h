#pragma once
// What a new account snapshot means for the remembered notifications: which list of seen
// identifiers to store, and which banner (if any) to raise.
#include "service/ThongTin.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct BaoThongBao {
    struct Banner {
        QString ma;
        QString noiDung;
        QString link;
        bool operator==(const Banner&) const = default;
    };

    // The list to store in the settings; none when the settings stay as they are.
    std::optional<QStringList> daBao;
    std::optional<Banner> banner;

    // How many identifiers are remembered, beyond those the latest snapshot still holds.
    static constexpr qsizetype toiDa = 200;

    // `daBao` is the stored list, oldest first; `linkDu` makes a service address absolute.
    static BaoThongBao xet(const QStringList& daBao, const std::optional<ThongTin>& moi,
                           const std::function<QString(const QString&)>& linkDu);
};
