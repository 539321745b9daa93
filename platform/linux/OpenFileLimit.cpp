#include "platform/linux/OpenFileLimit.h"

#include <sys/resource.h>

#include <limits>

namespace OpenFileLimit {

void raise() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    // A hard limit above what the kernel allows one process (fs.nr_open) is refused; the soft
    // limit then stays where it was.
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

long current() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur > rlim_t(std::numeric_limits<long>::max()) ? 0 : long(limit.rlim_cur);
}

}  // namespace OpenFileLimit
