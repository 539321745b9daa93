#include "platform/linux/LinuxNetworkCounters.h"

#include <gtest/gtest.h>

namespace {

TEST(LinuxNetworkCounters, ReadsTheMachinesInterfaceList) {
    // The real list always exists; loopback never counts.
    const std::optional<std::vector<InterfaceCount>> counts = LinuxNetworkCounters().read();
    ASSERT_TRUE(counts.has_value());
    for (const InterfaceCount& c : *counts) EXPECT_NE(c.name, QStringLiteral("lo"));
}

}  // namespace
