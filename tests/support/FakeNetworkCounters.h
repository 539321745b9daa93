#pragma once
// Network counters that a test sets by hand; an empty optional plays an unreadable list.
#include "platform/NetworkCounters.h"

class FakeNetworkCounters : public NetworkCounters {
public:
    std::optional<std::vector<InterfaceCount>> counts = std::vector<InterfaceCount>{};
    std::optional<std::vector<InterfaceCount>> read() override { return counts; }
};
