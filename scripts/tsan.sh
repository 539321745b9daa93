#!/usr/bin/env bash
# Builds the test programs of the folders that share data between threads (core's workers, the hub,
# the local display server) under ThreadSanitizer in build-tsan and runs them. It builds nearly the
# whole program a second time, so it runs now and then rather than in every CI run.
#   scripts/tsan.sh [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORVEL_TSAN=ON \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-tsan --parallel "${QUORVEL_JOBS:-$(nproc)}" --target test_core test_app test_lanserver
# Every report, not only the first, each to a file. Qt, glib and libdbus are not instrumented:
# their locks are invisible, so a hand-over through a Qt queue or pool reads as a race, and
# libdbus races with itself as a process ends. Reports therefore do not fail a test (a failing
# test still fails the run); at the end the reports are counted, and those without a single
# frame in those libraries (races between our own threads and locks) are listed: each of those
# is a real finding.
reports="$PWD/build-tsan/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 report_signal_unsafe=0 exitcode=0 log_path=$reports/r}"
# This ThreadSanitizer cannot map its shadow memory with the address-space randomisation of
# newer kernels; the tests run without it.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
cd build-tsan
status=0
"${norandom[@]}" ctest -L '^(core|app|lanserver)$' --output-on-failure --parallel "${QUORVEL_JOBS:-$(nproc)}" "$@" \
  || status=$?
cat "$reports"/r.* 2>/dev/null | awk -v out="$reports/ours.txt" '
  /^WARNING: ThreadSanitizer:/ { n++; outside = 0; text = ""; access = 0 }
  { text = text $0 "\n" }
  # Only the stacks of the accesses and locks count, not where a thread or a mutex was made.
  /^  (Previous )?([Aa]tomic )?([Rr]ead|[Ww]rite)|^  Mutex .* acquired/ { access = 1 }
  /^$/ { access = 0 }
  access && /libQt6|libglib|libgio|libgobject|libdbus|libharfbuzz|libfontconfig|libfreetype/ { outside = 1 }
  /^SUMMARY: ThreadSanitizer:/ { if (!outside) { ours++; printf "%s\n", text > out } }
  END {
    printf "ThreadSanitizer: %d reports, %d without a frame in an uninstrumented library\n", n, ours
  }'
if [ -s "$reports/ours.txt" ]; then
  echo "Those reports are in $reports/ours.txt:"
  grep '^SUMMARY:' "$reports/ours.txt" | sort | uniq -c | sort -rn
fi
exit "$status"
