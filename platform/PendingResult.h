#pragma once
// A result that comes later, from another thread, shared by whoever makes it and whoever waits
// for it. A waiter keeps a deadline of its own and may leave the result behind.
#include <chrono>
#include <condition_variable>
#include <mutex>

template <class Result> class PendingResult {
public:
    // Sets the result once.
    void finish(Result result) {
        {
            const std::lock_guard lock(mutex_);
            if (done_) return;
            done_ = true;
            result_ = std::move(result);
        }
        changed_.notify_all();
    }
    // Waits until the result is in, `deadline` passes or `stop` holds (checked again after each
    // `wake()`); true when the result is in.
    template <class Stop> bool waitUntil(std::chrono::steady_clock::time_point deadline, Stop stop) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [&] { return done_ || stop(); });
        return done_;
    }
    // Makes a waiter look at its stop condition again.
    void wake() {
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
    bool done() const {
        const std::lock_guard lock(mutex_);
        return done_;
    }
    Result result() const {
        const std::lock_guard lock(mutex_);
        return result_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    Result result_{};
};
