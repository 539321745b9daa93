#pragma once
// The system's proxies for the tests: answers every address with `answer` at once (by default
// straight to the host), except the hosts named in `hungHosts`, whose lookups never end, as a
// proxy script on a host that does not answer. Busy once such a lookup started.
//
//   auto proxy = std::make_shared<testsupport::FakeSystemProxy>();
//   proxy->hungHosts = {"treo.test"};
#include "platform/SystemProxy.h"

#include <atomic>
#include <set>

namespace testsupport {

class FakeSystemProxy : public SystemProxy {
public:
    std::shared_ptr<Lookup> start(const QUrl& url) override {
        ++asked;
        auto lookup = std::make_shared<Lookup>();
        if (hungHosts.count(url.host()) == 0)
            lookup->finish(answer);
        else
            hanging = true;
        return lookup;
    }
    bool busy() const override { return hanging; }

    // Set before the first lookup.
    QList<QNetworkProxy> answer{QNetworkProxy(QNetworkProxy::NoProxy)};
    std::set<QString> hungHosts;
    std::atomic<int> asked{0};

private:
    std::atomic<bool> hanging{false};
};

}  // namespace testsupport
