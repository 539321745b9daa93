// The system's proxies found on a thread of their own, one lookup at a time, however long one
// hangs.
#include "platform/linux/QtSystemProxy.h"

#include "support/WaitFor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include <condition_variable>
#include <mutex>

namespace {

using testsupport::waitFor;
using Clock = std::chrono::steady_clock;

// A query that holds its thread until the test opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int inside = 0;
    int most = 0;
    QStringList asked;

    QList<QNetworkProxy> find(const QUrl& url) {
        std::unique_lock lock(mutex);
        asked.append(url.host());
        most = std::max(most, ++inside);
        opened.wait(lock, [this] { return open; });
        --inside;
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.test"), 3128)};
    }
    int in() {
        const std::lock_guard lock(mutex);
        return inside;
    }
};

}  // namespace

TEST(QtSystemProxyTest, AHungQueryHoldsOneThreadAndTheRestWaitInLine) {
    auto gate = std::make_shared<Gate>();
    QtSystemProxy proxy([gate](const QUrl& url) { return gate->find(url); });
    EXPECT_FALSE(proxy.busy());
    std::vector<std::shared_ptr<SystemProxy::Lookup>> kept;
    for (int i = 0; i < 10; ++i)
        kept.push_back(proxy.start(QUrl(QStringLiteral("http://h") + QString::number(i) + QStringLiteral(".test/"))));
    // The same address shares the lookup under way.
    EXPECT_EQ(proxy.start(QUrl(QStringLiteral("http://h0.test/"))), kept[0]);
    ASSERT_TRUE(waitFor([&] { return gate->in() == 1; }));
    EXPECT_TRUE(proxy.busy());
    EXPECT_FALSE(kept[1]->waitUntil(Clock::now() + std::chrono::milliseconds(50), [] { return false; }));

    // The callers of all but the last address in line leave: those are never asked for.
    kept.erase(kept.begin() + 1, kept.end() - 1);
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    for (const auto& lookup : kept) {
        ASSERT_TRUE(lookup->waitUntil(Clock::now() + std::chrono::seconds(30), [] { return false; }));
        ASSERT_EQ(lookup->proxies().size(), 1);
        EXPECT_EQ(lookup->proxies().first().hostName(), QStringLiteral("proxy.test"));
    }
    ASSERT_TRUE(waitFor([&] { return !proxy.busy(); }));
    const std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->most, 1);
    EXPECT_THAT(gate->asked, ::testing::ElementsAre("h0.test", "h9.test"));
}

// Qt's own query, of the environment's proxy.
TEST(QtSystemProxyTest, ReadsTheEnvironmentsProxy) {
    const QByteArray before = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:3128");
    QtSystemProxy proxy;
    const auto lookup = proxy.start(QUrl(QStringLiteral("http://velmora.test/")));
    const bool done = lookup->waitUntil(Clock::now() + std::chrono::seconds(30), [] { return false; });
    if (before.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", before);
    ASSERT_TRUE(done);
    ASSERT_FALSE(lookup->proxies().isEmpty());
    EXPECT_EQ(lookup->proxies().first().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(lookup->proxies().first().hostName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(lookup->proxies().first().port(), 3128);
}
