#pragma once
// Waits until something happens or a deadline passes, without blocking the thread and without
// QCoro's own time-out awaiters: those leave a queued slot behind that runs on a wait already
// over when the thread was busy past the time-out.
//
// Every source (a signal, a finished future, the deadline) opens one gate; their connections and
// the deadline's timer hang on the gate and go with it, so nothing reaches a wait that has ended.
#include <QDeadlineTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QTimer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <memory>

class ChoMotLan {
public:
    // The deadline starts at once; it never passes when `han` is forever.
    explicit ChoMotLan(QDeadlineTimer han) {
        hua_.start();
        if (han.isForever()) return;
        auto* t = new QTimer(&canh_);
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, &canh_, [this] { mo(); });
        t->start(int(std::max<qint64>(0, han.remainingTime())));
    }
    ChoMotLan(const ChoMotLan&) = delete;
    ChoMotLan& operator=(const ChoMotLan&) = delete;

    // What a source's connection hangs on.
    QObject* canh() { return &canh_; }
    // Opens the gate; later calls do nothing.
    void mo() {
        if (!hua_.future().isFinished()) hua_.finish();
    }
    bool daMo() const { return hua_.future().isFinished(); }
    // The wait itself: resumes once the gate is open.
    QFuture<void> cho() const { return hua_.future(); }

private:
    QPromise<void> hua_;
    QObject canh_;
};

// True when `viec` finished before `han`.
template <typename T> QCoro::Task<bool> choToiDa(QFuture<T> viec, QDeadlineTimer han) {
    if (viec.isFinished()) co_return true;
    if (han.hasExpired()) co_return false;
    const auto cong = std::make_unique<ChoMotLan>(han);
    auto* w = new QFutureWatcher<T>(cong->canh());
    ChoMotLan* c = cong.get();
    QObject::connect(w, &QFutureWatcherBase::finished, cong->canh(), [c] { c->mo(); });
    w->setFuture(viec);
    co_await cong->cho();
    co_return viec.isFinished();
}

// True when `tin` of `nguon` fired before `han`; false also when `nguon` went away.
template <typename T, typename Tin> QCoro::Task<bool> choTinHieu(T* nguon, Tin tin, QDeadlineTimer han) {
    if (!nguon || han.hasExpired()) co_return false;
    const auto cong = std::make_unique<ChoMotLan>(han);
    ChoMotLan* c = cong.get();
    const auto den = std::make_shared<bool>(false);
    QObject::connect(nguon, tin, cong->canh(), [c, den] {
        *den = true;
        c->mo();
    });
    QObject::connect(nguon, &QObject::destroyed, cong->canh(), [c] { c->mo(); });
    co_await cong->cho();
    co_return *den;
}
