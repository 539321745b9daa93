#pragma once
// The system's proxies as Qt reads them (QNetworkProxyFactory::systemProxyForQuery: libproxy here,
// which may fetch a proxy script or ask the desktop), on a thread of its own that touches nothing
// but the lookups it answers. Qt answers one query at a time, on a thread of its, and waits for it
// without a limit; a query that hangs holds this thread, not its caller. The thread is detached,
// so a quit never joins it; lookups wait in line for it, and one that every caller left is dropped
// from the line. Lookups of the same address share one answer. The thread goes when the line is
// empty.
#include "platform/SystemProxy.h"

#include <functional>

class QtSystemProxy : public SystemProxy {
public:
    // How one address's proxies are found (Qt's query, unless a test gives another).
    using Find = std::function<QList<QNetworkProxy>(const QUrl& url)>;

    explicit QtSystemProxy(Find find = {});
    std::shared_ptr<Lookup> start(const QUrl& url) override;
    bool busy() const override;

    struct Shared;

private:
    // Shared with the thread, which may outlive this object.
    std::shared_ptr<Shared> shared_;
};
