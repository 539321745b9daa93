#include "platform/linux/QtSystemProxy.h"

#include <QNetworkProxyFactory>

#include <deque>
#include <map>
#include <system_error>
#include <thread>

struct QtSystemProxy::Shared {
    struct Job {
        QUrl url;
        std::weak_ptr<Lookup> lookup;
    };
    std::mutex mutex;
    const Find find;
    bool running = false;
    bool asking = false;
    std::deque<Job> line;
    // The lookup of each address in line or being answered, for later callers of the same one.
    std::map<QByteArray, std::weak_ptr<Lookup>> pending;

    explicit Shared(Find how) : find(std::move(how)) {}
};

namespace {

void work(std::shared_ptr<QtSystemProxy::Shared> shared) {
    std::unique_lock lock(shared->mutex);
    while (!shared->line.empty()) {
        QtSystemProxy::Shared::Job job = std::move(shared->line.front());
        shared->line.pop_front();
        std::shared_ptr<SystemProxy::Lookup> lookup = job.lookup.lock();
        if (!lookup) continue;
        shared->asking = true;
        lock.unlock();
        QList<QNetworkProxy> found = shared->find(job.url);
        lock.lock();
        shared->asking = false;
        if (auto it = shared->pending.find(job.url.toEncoded());
            it != shared->pending.end() && it->second.lock() == lookup)
            shared->pending.erase(it);
        lookup->finish(std::move(found));
    }
    shared->running = false;
}

QList<QNetworkProxy> qtFind(const QUrl& url) {
    return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
}

}  // namespace

QtSystemProxy::QtSystemProxy(Find find) : shared_(std::make_shared<Shared>(find ? std::move(find) : Find(qtFind))) {}

std::shared_ptr<SystemProxy::Lookup> QtSystemProxy::start(const QUrl& url) {
    const QByteArray key = url.toEncoded();
    const std::lock_guard lock(shared_->mutex);
    if (auto it = shared_->pending.find(key); it != shared_->pending.end()) {
        if (std::shared_ptr<Lookup> same = it->second.lock()) return same;
    }
    // Lookups every caller left go from the line, so it holds no more than the callers waiting.
    std::erase_if(shared_->line, [](const Shared::Job& job) { return job.lookup.expired(); });
    std::erase_if(shared_->pending, [](const auto& entry) { return entry.second.expired(); });
    auto lookup = std::make_shared<Lookup>();
    shared_->line.push_back({url, lookup});
    shared_->pending[key] = lookup;
    if (!shared_->running) {
        // Without a thread the lookup waits in line for one, and its caller's deadline ends it.
        try {
            std::thread(work, shared_).detach();
            shared_->running = true;
        } catch (const std::system_error&) {
        }
    }
    return lookup;
}

bool QtSystemProxy::busy() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->asking;
}
