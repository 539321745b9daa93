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

    // How many identifiers are remembered. A snapshot that lists more is weighed by its first
    // ones only (the service lists the latest first): memory cannot hold the rest, and weighing
    // them would announce them again at every read.
    static constexpr qsizetype toiDa = 200;
    // Identifiers longer than this (in UTF-8 bytes) are remembered by their SHA-256 in hex.
    static constexpr qsizetype daiNhat = 256;

    // How an identifier is remembered.
    static QString khoaNho(const QString& id);

    // `daBao` is the stored list, oldest first; `linkDu` makes a service address absolute.
    static BaoThongBao xet(const QStringList& daBao, const std::optional<ThongTin>& moi,
                           const std::function<QString(const QString&)>& linkDu);
};
