#include "platform/linux/OpenFileLimit.h"

#include <sys/resource.h>

#include <limits>

namespace OpenFileLimit {

namespace {
// The limit found at start, set once by raise() before any thread runs; read only afterwards.
rlimit atStart{};
bool raised = false;
}  // namespace

void raise() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    const rlimit found = limit;
    limit.rlim_cur = limit.rlim_max;
    // A hard limit above what the kernel allows one process (fs.nr_open) is refused; the soft
    // limit then stays where it was.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    atStart = found;
    raised = true;
}

long current() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return limit.rlim_cur > rlim_t(std::numeric_limits<long>::max()) ? 0 : long(limit.rlim_cur);
}

void restoreForChild() {
    if (!raised) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = atStart.rlim_cur;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace OpenFileLimit
