#pragma once
// Blocking work started on a pool thread ahead of the tick that wants its result. The worker
// leaves the result in a shared slot and posts nothing, so a tick that finds it there takes it
// without the main thread having woken for it: at rest the main thread wakes once a tick, not
// once more for every worker that ends. A tick that asks before the work has ended waits for it
// with one posted call, as with ChayNen.
//
// Owner's thread only, except the worker's own part. Work still running when its ChayTruoc is
// dropped or destroyed ends on its own; its result goes nowhere.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

template <typename T> class ChayTruoc {
    struct Chung {
        std::mutex khoa;
        std::optional<T> ketQua;
        std::coroutine_handle<> cho;
    };

public:
    // The wait for the started work's result; taken from the ChayTruoc by `lay()`.
    class Cho {
    public:
        explicit Cho(std::shared_ptr<Chung> chung) : chung_(std::move(chung)) {}
        bool await_ready() {
            const std::lock_guard khoa(chung_->khoa);
            return chung_->ketQua.has_value();
        }
        bool await_suspend(std::coroutine_handle<> tiep) {
            const std::lock_guard khoa(chung_->khoa);
            if (chung_->ketQua) return false;
            chung_->cho = tiep;
            return true;
        }
        T await_resume() {
            const std::lock_guard khoa(chung_->khoa);
            return std::move(*chung_->ketQua);
        }

    private:
        std::shared_ptr<Chung> chung_;
    };

    // Starts `viec` (which must not throw) on `ho`, unless work is started already: running, or
    // ended with its result not yet taken. True when it started now.
    template <typename F> bool bat(QThreadPool* ho, F viec) {
        std::optional<Giao> giao = hua();
        if (!giao) return false;
        ho->start([giao = std::move(*giao), viec = std::move(viec)]() mutable { giao(viec()); });
        return true;
    }

    // What hands the work's result over, from whatever thread does the work.
    class Giao {
    public:
        explicit Giao(std::shared_ptr<Chung> chung) : chung_(std::move(chung)) {}
        void operator()(T kq) {
            std::coroutine_handle<> tiep;
            {
                const std::lock_guard khoa(chung_->khoa);
                chung_->ketQua.emplace(std::move(kq));
                tiep = std::exchange(chung_->cho, {});
            }
            // The application object lives on the main thread and outlives every tick.
            if (tiep)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [tiep] { tiep.resume(); }, Qt::QueuedConnection);
        }

    private:
        std::shared_ptr<Chung> chung_;
    };

    // Counts work as started and gives what hands its result over, for a job that does several
    // pieces of work in one go (one thread woken rather than several); nothing when work is
    // started already. The result must be handed over exactly once.
    std::optional<Giao> hua() {
        if (chung_) return std::nullopt;
        chung_ = std::make_shared<Chung>();
        return Giao(chung_);
    }

    // Work started and its result not yet taken.
    bool daBat() const { return chung_ != nullptr; }

    // Forgets a result that has come and not been taken; work still running is kept. True when
    // one was forgotten.
    bool boKetQua() {
        if (!chung_) return false;
        bool daCo = false;
        {
            const std::lock_guard khoa(chung_->khoa);
            daCo = chung_->ketQua.has_value();
        }
        if (daCo) chung_.reset();
        return daCo;
    }

    // The wait for the started work's result (`daBat()` must hold); from then on the work is no
    // longer this ChayTruoc's, and new work can be started.
    Cho lay() { return Cho(std::exchange(chung_, nullptr)); }

private:
    std::shared_ptr<Chung> chung_;
};
