/*
 * Waits on a set of file descriptors with epoll, each registered under a caller's key that comes
 * back with its events in `ready_`, and lets wake() end a wait through an eventfd registered in
 * the same set under `wakeKey`.
 */
#include "platform/EpollSet.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

EpollSet::EpollSet() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (valid() && !add(wake_, EPOLLIN, wakeKey)) {
        ::close(wake_);
        // Marked closed so that the destructor does not close the same number again.
        wake_ = -1;
    }
}

EpollSet::~EpollSet() {
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
}

bool EpollSet::add(int fd, std::uint32_t events, std::uint64_t key) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = key;
    return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) == 0;
}

bool EpollSet::modify(int fd, std::uint32_t events, std::uint64_t key) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = key;
    return ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e) == 0;
}

void EpollSet::remove(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

int EpollSet::wait(int timeoutMs) {
    const int n = ::epoll_wait(epoll_, ready_.data(), maxReady, timeoutMs);
    if (n < 0) return 0;  // EINTR
    for (int i = 0; i < n; ++i) {
        if (ready_[std::size_t(i)].data.u64 != wakeKey) continue;
        std::uint64_t count = 0;
        // Emptied before the woken thread looks at its work, so a wake() after this one is kept.
        while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    // The wake entry is counted too, so a caller going through `ready_` meets `wakeKey` there.
    return n;
}

// Wakes add up in the eventfd: three before one wait() leave the count at 3, and a single read
// clears it.
void EpollSet::wake() {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}
