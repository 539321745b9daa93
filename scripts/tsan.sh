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
# Every report, not only the first; Qt itself is not instrumented, so a report whose every frame
# is inside Qt is worth a second look before it is believed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 report_signal_unsafe=0}"
# This ThreadSanitizer cannot map its shadow memory with the address-space randomisation of
# newer kernels; the tests run without it.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
cd build-tsan
"${norandom[@]}" ctest -L '^(core|app|lanserver)$' --output-on-failure --parallel "${QUORVEL_JOBS:-$(nproc)}" "$@"
