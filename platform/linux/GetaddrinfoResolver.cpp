/*
 * Finds host names on a bounded number of detached threads fed from one line of jobs. start()
 * joins a lookup already pending for the name or queues a new one, and adds a thread while fewer
 * than the limit run. Each thread takes jobs until the line is empty, finding names with the mutex
 * released. The line and the table of pending names hold only weak references, so a lookup lives
 * as long as its callers keep it.
 */
#include "platform/linux/GetaddrinfoResolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <map>
#include <system_error>
#include <thread>

struct GetaddrinfoResolver::Shared {
    struct Job {
        std::string host;
        std::weak_ptr<Lookup> lookup;
    };
    std::mutex mutex;
    const int maxThreads;
    const Find find;
    int threads = 0;
    std::deque<Job> line;
    // The lookup of each name in line or being found, for later callers of the same name.
    std::map<std::string, std::weak_ptr<Lookup>> pending;

    Shared(int max, Find how) : maxThreads(max), find(std::move(how)) {}
};

namespace {

// A failed lookup gives the same empty list as a name without addresses. Addresses come back as
// numeric text, each once, in the order getaddrinfo ranked them.
std::vector<std::string> getaddrinfoFind(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    std::vector<std::string> found;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return found;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        char text[NI_MAXHOST] = {};
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        if (std::find(found.begin(), found.end(), text) == found.end()) found.emplace_back(text);
    }
    freeaddrinfo(list);
    return found;
}

void work(std::shared_ptr<GetaddrinfoResolver::Shared> shared) {
    std::unique_lock lock(shared->mutex);
    while (!shared->line.empty()) {
        GetaddrinfoResolver::Shared::Job job = std::move(shared->line.front());
        shared->line.pop_front();
        std::shared_ptr<NameResolver::Lookup> lookup = job.lookup.lock();
        if (!lookup) continue;
        lock.unlock();
        std::vector<std::string> found = shared->find(job.host);
        lock.lock();
        // The name leaves the table before the lookup is finished, so a later start() looks it up
        // afresh instead of joining one already answered.
        if (auto it = shared->pending.find(job.host); it != shared->pending.end() && it->second.lock() == lookup)
            shared->pending.erase(it);
        lookup->finish(std::move(found));
    }
    // Lowered under the same lock that saw the line empty, so a start() coming next counts this
    // thread as gone and may add another.
    --shared->threads;
}

}  // namespace

// A limit of 0 or less becomes 1, as with no thread allowed no lookup would ever be answered.
GetaddrinfoResolver::GetaddrinfoResolver(int maxThreads, Find find)
    : shared_(std::make_shared<Shared>(std::max(maxThreads, 1), find ? std::move(find) : Find(getaddrinfoFind))) {}

std::shared_ptr<NameResolver::Lookup> GetaddrinfoResolver::start(const std::string& host) {
    const std::lock_guard lock(shared_->mutex);
    if (auto it = shared_->pending.find(host); it != shared_->pending.end()) {
        if (std::shared_ptr<Lookup> same = it->second.lock()) return same;
    }
    // Lookups every caller left go from the line, so it holds no more than the callers waiting.
    std::erase_if(shared_->line, [](const Shared::Job& job) { return job.lookup.expired(); });
    std::erase_if(shared_->pending, [](const auto& entry) { return entry.second.expired(); });
    auto lookup = std::make_shared<Lookup>();
    shared_->line.push_back({host, lookup});
    shared_->pending[host] = lookup;
    if (shared_->threads < shared_->maxThreads) {
        // Without a thread the lookup waits in line for one, and its caller's deadline ends it.
        try {
            // The new thread first blocks on the mutex held here, so the count is raised before it
            // can be lowered.
            std::thread(work, shared_).detach();
            ++shared_->threads;
        } catch (const std::system_error&) {
        }
    }
    return lookup;
}

int GetaddrinfoResolver::threads() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->threads;
}
