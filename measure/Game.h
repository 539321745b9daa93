#pragma once
// Which game the user is playing. Polled by the hub's tick; main thread only.
#include "platform/RunningApps.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Game {
public:
    struct Phien {
        QString ten;
        QString exe;
        QDateTime batDau;
        qint32 pid = 0;
        bool operator==(const Phien&) const = default;
    };

    // `bayGio` gives the wall-clock time a game run starts at (injectable for tests).
    explicit Game(std::shared_ptr<RunningApps> apps,
                  std::function<QDateTime()> bayGio = [] { return QDateTime::currentDateTimeUtc(); });

    // One poll: ends the game run when its process has gone, and, without a game run, starts one
    // when the frontmost application is a game. True when the game run changed.
    bool quet();

    // "ten", "exe", "batDau" (UTC, whole seconds, "Z"); nothing without a game run.
    std::optional<QJsonObject> json() const;

    const std::optional<Phien>& dangChoi() const { return dangChoi_; }

private:
    std::optional<Phien> nhanDien(const RunningApp& app) const;

    std::shared_ptr<RunningApps> apps_;
    std::function<QDateTime()> bayGio_;
    std::optional<Phien> dangChoi_;
};
