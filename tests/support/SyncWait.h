#pragma once
// Waits for a coroutine in a test without a nested wait that hangs when the coroutine throws:
// the task runs inside a wrapper that captures its result or its exception, and the
// event loop is spun until the wrapper has finished or the time runs out.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

template <typename T> struct WaitState {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <> struct WaitState<void> {
    std::exception_ptr error;
    bool done = false;
};

template <typename T> QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            T result = co_await std::move(task);
            state->value.emplace(std::move(result));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

// Spins the event loop until `done()` is true or `ms` have passed; true when it became true.
// The default is generous: a loaded two-core machine can take many seconds over one step.
template <typename Pred> bool spinUntil(Pred done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done()) QThread::usleep(200);
    }
    return true;
}

template <typename T> T syncWait(QCoro::Task<T> task, int ms = 30000) {
    auto state = std::make_shared<WaitState<T>>();
    auto wrapper = runInto<T>(std::move(task), state);
    if (!spinUntil([&] { return state->done; }, ms))
        throw std::runtime_error("syncWait: the task did not finish in time");
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

}  // namespace testsupport
