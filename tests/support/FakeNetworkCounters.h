#pragma once
// Network counters that a test sets by hand; an empty optional plays an unreadable list.
#include "platform/DemMang.h"

class FakeNetworkCounters : public DemMang {
public:
    std::optional<std::vector<DemGiaoDien>> dem = std::vector<DemGiaoDien>{};
    std::optional<std::vector<DemGiaoDien>> doc() override { return dem; }
};
