#pragma once
// Host names found with the system's getaddrinfo on a few threads of the resolver's own, which
// touch nothing but the lookups they answer. A lookup that hangs holds its thread, not its
// caller; the threads are detached, so a quit never waits for one, and there are at most
// `maxThreads` of them however many lookups hang: the rest wait in line, and one that every
// caller left is dropped from the line. Lookups of the same name share one thread. A thread goes
// when the line is empty.
#include "platform/NameResolver.h"

#include <functional>

class GetaddrinfoResolver : public NameResolver {
public:
    // How one name is found (getaddrinfo, unless a test gives another).
    using Find = std::function<std::vector<std::string>(const std::string& host)>;

    explicit GetaddrinfoResolver(int maxThreads = 4, Find find = {});
    std::shared_ptr<Lookup> start(const std::string& host) override;

    // Threads running now (hung ones included).
    int threads() const;

    struct Shared;

private:
    // Shared with the threads, which may outlive this object.
    std::shared_ptr<Shared> shared_;
};
