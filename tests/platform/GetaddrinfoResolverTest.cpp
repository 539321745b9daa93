// Host names found on the resolver's own threads: never more of them than it allows, however many
// lookups hang.
#include "platform/linux/GetaddrinfoResolver.h"

#include "support/WaitFor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace {

using testsupport::waitFor;
using Clock = std::chrono::steady_clock;

// A lookup that holds its thread until the test opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int inside = 0;
    std::vector<std::string> asked;

    std::vector<std::string> find(const std::string& host) {
        std::unique_lock lock(mutex);
        asked.push_back(host);
        ++inside;
        opened.wait(lock, [this] { return open; });
        --inside;
        return {"127.0.0.1"};
    }
    int in() {
        const std::lock_guard lock(mutex);
        return inside;
    }
};

}  // namespace

TEST(GetaddrinfoResolverTest, HungLookupsHoldNoMoreThanItsThreads) {
    auto gate = std::make_shared<Gate>();
    GetaddrinfoResolver resolver(2, [gate](const std::string& host) { return gate->find(host); });
    std::vector<std::shared_ptr<NameResolver::Lookup>> kept;
    for (int i = 0; i < 20; ++i) kept.push_back(resolver.start("h" + std::to_string(i) + ".test"));
    // The same name shares the lookup under way.
    EXPECT_EQ(resolver.start("h0.test"), kept[0]);
    ASSERT_TRUE(waitFor([&] { return gate->in() == 2; }));
    EXPECT_EQ(resolver.threads(), 2);

    // The callers of all but the last name in line leave: those are never looked up.
    kept.erase(kept.begin() + 2, kept.end() - 1);
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    for (const auto& lookup : kept) {
        ASSERT_TRUE(lookup->waitUntil(Clock::now() + std::chrono::seconds(30), [] { return false; }));
        EXPECT_EQ(lookup->addresses(), std::vector<std::string>{"127.0.0.1"});
    }
    ASSERT_TRUE(waitFor([&] { return resolver.threads() == 0; }));
    const std::lock_guard lock(gate->mutex);
    EXPECT_THAT(gate->asked, ::testing::UnorderedElementsAre("h0.test", "h1.test", "h19.test"));
}

// The system's own lookup, of a name the hosts file holds (no nameserver is asked).
TEST(GetaddrinfoResolverTest, FindsANameOfTheHostsFile) {
    GetaddrinfoResolver resolver;
    const auto lookup = resolver.start("localhost");
    ASSERT_TRUE(lookup->waitUntil(Clock::now() + std::chrono::seconds(30), [] { return false; }));
    EXPECT_THAT(lookup->addresses(), ::testing::Contains("127.0.0.1"));
}
