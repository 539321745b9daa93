#include "platform/linux/DemMangLinux.h"

#include <gtest/gtest.h>

namespace {

TEST(DemMangLinux, ReadsTheMachinesInterfaceList) {
    // The real list always exists; loopback never counts.
    const std::optional<std::vector<DemGiaoDien>> dem = DemMangLinux().doc();
    ASSERT_TRUE(dem.has_value());
    for (const DemGiaoDien& d : *dem) EXPECT_NE(d.ten, QStringLiteral("lo"));
}

}  // namespace
