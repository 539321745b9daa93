#pragma once
// Runs a piece of blocking work on a pool thread and resumes the waiting coroutine on the main
// thread with one posted call. A QFuture awaited through its watcher posts several events back
// (result, then finished), each of which can wake an idle main thread on its own; once a second,
// that is most of what the program costs at rest.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <optional>
#include <type_traits>
#include <utility>

template <typename F> class ChayNen {
public:
    using KetQua = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<KetQua>, "the work gives a result");

    ChayNen(QThreadPool* ho, F viec) : ho_(ho), viec_(std::move(viec)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> tiep) {
        // The application object lives on the main thread and outlives every tick; the work must
        // not throw (callers catch what their work may raise).
        ho_->start([this, tiep] {
            ketQua_.emplace(viec_());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [tiep] { tiep.resume(); }, Qt::QueuedConnection);
        });
    }
    KetQua await_resume() { return std::move(*ketQua_); }

private:
    QThreadPool* ho_;
    F viec_;
    std::optional<KetQua> ketQua_;
};
