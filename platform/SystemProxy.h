#pragma once
// Finds the system's proxies for an address, as the desktop's settings and the environment give
// them. A lookup may take long or never end (a proxy script on a host that does not answer, a
// desktop that does not reply): whoever waits for it keeps a deadline of its own and may leave it
// behind.
#include "platform/PendingResult.h"

#include <QList>
#include <QNetworkProxy>
#include <QUrl>

#include <memory>

class SystemProxy {
public:
    // One lookup: the proxies to try in their order; NoProxy among them means straight to the host.
    class Lookup : public PendingResult<QList<QNetworkProxy>> {
    public:
        QList<QNetworkProxy> proxies() const { return result(); }
    };

    virtual ~SystemProxy() = default;
    // Starts finding the proxies for `url` and returns at once.
    virtual std::shared_ptr<Lookup> start(const QUrl& url) = 0;
    // A lookup is being answered now. The library that answers it may wait for it in its clean-up
    // at exit, however long it hangs.
    virtual bool busy() const = 0;
};
