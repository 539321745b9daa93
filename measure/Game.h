#pragma once
// Which game the user is playing. Polled by the hub's tick; one thread (the main thread in the
// program). The applications are looked at on a worker, since reading another process's
// details can block; the poll's task keeps what it needs alive itself, so the Game may be
// destroyed while a poll still waits.
#include "core/ChayTruoc.h"
#include "platform/RunningApps.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QCoro/QCoroTask>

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
    explicit Game(
        std::shared_ptr<RunningApps> apps,
        std::function<QDateTime()> bayGio = [] { return QDateTime::currentDateTimeUtc(); });

    // One poll: ends the game run when its process has gone, and, without a game run, starts one
    // when the frontmost application is a game. True when the game run changed. A poll asked
    // for while one still runs does nothing and reports no change.
    QCoro::Task<bool> quet();

    // Starts the next poll's look at the applications now, on a worker, so that the poll finds it
    // done. The same rule as `quet()`: nothing while a poll still runs. True when it started.
    bool batTruoc();
    // Forgets a look started ahead whose answer has come and has not been used, so that the next
    // poll looks again; one still running is kept. True when one was forgotten.
    bool boTruoc();

    // "ten", "exe", "batDau" (UTC, whole seconds, "Z"); nothing without a game run.
    std::optional<QJsonObject> json() const;

    const std::optional<Phien>& dangChoi() const { return chung_->dangChoi; }

private:
    // What outlives the Game while a poll waits for its worker.
    struct Chung {
        std::optional<Phien> dangChoi;
        bool dangQuet = false;
    };
    // What a poll sees of the running applications.
    struct Nhin {
        bool conChoi = false;  // the game run's process still runs
        std::optional<RunningApp> truoc;
    };

    // Blocks while the applications are read. `pid`: the game run's process, if there is one;
    // the frontmost application is looked at only when that one has gone.
    static Nhin nhin(RunningApps& apps, std::optional<qint32> pid);
    static std::optional<Phien> nhanDien(const RunningApp& app, const QDateTime& luc);

    std::shared_ptr<RunningApps> apps_;
    std::function<QDateTime()> bayGio_;
    std::shared_ptr<Chung> chung_ = std::make_shared<Chung>();
    ChayTruoc<Nhin> truoc_;
};
