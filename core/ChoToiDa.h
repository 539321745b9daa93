#pragma once
// Waits for a future until a deadline at the most, without blocking the thread: true when it has
// finished. The wait ends either way, also when whatever will finish the future goes away.
#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>

template <typename T>
QCoro::Task<bool> choToiDa(QFuture<T> viec, QDeadlineTimer han) {
    if (viec.isFinished()) co_return true;
    QFutureWatcher<T> w;
    w.setFuture(viec);
    // The watcher reports through the event loop, so nothing is missed before the wait begins.
    if (!viec.isFinished() && !han.hasExpired()) {
        const auto xong = co_await qCoro(static_cast<QFutureWatcherBase*>(&w), &QFutureWatcherBase::finished,
                                         std::chrono::milliseconds(han.remainingTime()));
        Q_UNUSED(xong);
    }
    co_return viec.isFinished();
}
