#pragma once
// A gate for doubles that stand for something that can hang: while it is shut, every thread that
// comes to it waits there until it is opened again.
#include <atomic>
#include <condition_variable>
#include <mutex>

class CongCho {
public:
    void dong() {
        const std::lock_guard k(khoa_);
        dong_ = true;
    }
    void mo() {
        {
            const std::lock_guard k(khoa_);
            dong_ = false;
        }
        daMo_.notify_all();
    }
    // Waits here while the gate is shut.
    void qua() {
        std::unique_lock k(khoa_);
        if (!dong_) return;
        ++dangCho;
        daMo_.wait(k, [this] { return !dong_; });
        --dangCho;
    }

    // Threads waiting at the gate now.
    std::atomic<int> dangCho = 0;

private:
    std::mutex khoa_;
    std::condition_variable daMo_;
    bool dong_ = false;
};
