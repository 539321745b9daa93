#pragma once
// Descriptors watched for readiness through the kernel's ready list (epoll): a wait costs in
// proportion to the descriptors that are ready, not to the number watched. Level-triggered.
// One thread waits; wake() may be called from any thread.
#include <array>
#include <cstdint>

#include <sys/epoll.h>

class EpollSet {
public:
    struct Ready {
        std::uint64_t key;
        std::uint32_t events;  // EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP, ...
    };
    // Reported by wait() after wake().
    static constexpr std::uint64_t wakeKey = ~std::uint64_t(0);
    static constexpr int maxReady = 256;

    EpollSet();
    ~EpollSet();
    EpollSet(const EpollSet&) = delete;
    EpollSet& operator=(const EpollSet&) = delete;

    // False when the system gave no epoll instance or wake-up counter.
    bool valid() const { return epoll_ >= 0 && wake_ >= 0; }

    // `key` comes back with each readiness of `fd`; it must not be wakeKey.
    bool add(int fd, std::uint32_t events, std::uint64_t key);
    bool modify(int fd, std::uint32_t events, std::uint64_t key);
    // Closing a descriptor removes it too.
    void remove(int fd);

    // Waits at most `timeoutMs` (negative: without limit) for readiness; returns how many are
    // ready, read with at(). An interrupted wait reports nothing.
    int wait(int timeoutMs);
    Ready at(int i) const { return {ready_[std::size_t(i)].data.u64, ready_[std::size_t(i)].events}; }

    // Makes the current or the next wait() return, reporting wakeKey once however often it was
    // called in between.
    void wake();

private:
    int epoll_ = -1;
    int wake_ = -1;
    std::array<epoll_event, maxReady> ready_{};
};
