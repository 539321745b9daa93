// The soft limit on open files goes up to the hard one, and what is in force is read back.
#include "platform/linux/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

TEST(OpenFileLimit, RaisesTheSoftLimitToTheHardOne) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max == RLIM_INFINITY) GTEST_SKIP() << "no hard limit to raise to";
    rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    EXPECT_EQ(OpenFileLimit::current(), long(low.rlim_cur));

    OpenFileLimit::raise();
    rlimit after{};
    ::getrlimit(RLIMIT_NOFILE, &after);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
}
