#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh           one build under AddressSanitizer + UndefinedBehaviorSanitizer (CI runs this)
#   scripts/test.sh --plain   the same tests in a plain debug build
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

# The house rules first: a refused include or a stale README fails before anything is built.
scripts/setup.sh --packages
scripts/check.sh

if [ "${1:-}" = "--plain" ]; then
  scripts/setup.sh build-test -DCMAKE_BUILD_TYPE=Debug
  (cd build-test && ctest --output-on-failure --parallel "$jobs")
  exit 0
fi

# Line tables are all a sanitizer report needs, and they keep the build and the links small.
# Warnings, -Wshadow among them, are errors in the test build.
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORVEL_SANITIZE=ON -DQUORVEL_WERROR=ON
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure --parallel "$jobs")
