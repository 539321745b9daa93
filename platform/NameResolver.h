#pragma once
// Finds the addresses of a host name. A lookup may take long or never end (a nameserver that
// does not answer): whoever waits for it keeps a deadline of its own and may leave it behind.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NameResolver {
public:
    // One lookup, shared by the resolver and whoever waits for it.
    class Lookup {
    public:
        // Sets the result once: the numeric addresses (IPv4 and IPv6), none when the name was
        // not found.
        void finish(std::vector<std::string> addresses) {
            {
                const std::lock_guard lock(mutex_);
                if (done_) return;
                done_ = true;
                addresses_ = std::move(addresses);
            }
            changed_.notify_all();
        }
        // Waits until the result is in, `deadline` passes or `stop` holds (checked again after
        // each `wake()`); true when the result is in.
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
        std::vector<std::string> addresses() const {
            const std::lock_guard lock(mutex_);
            return addresses_;
        }

    private:
        mutable std::mutex mutex_;
        std::condition_variable changed_;
        bool done_ = false;
        std::vector<std::string> addresses_;
    };

    virtual ~NameResolver() = default;
    // Starts finding `host` (a name, never a numeric address) and returns at once.
    virtual std::shared_ptr<Lookup> start(const std::string& host) = 0;
};
