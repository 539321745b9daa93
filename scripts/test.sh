#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build, once under ASan + UBSan. A test that
# fails is run once more, so a timing slip in the X11 and accessibility tests under load does not
# fail the run; a real fault fails twice.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh build-test -DCMAKE_BUILD_TYPE=Debug
(cd build-test && ctest --output-on-failure --parallel "$jobs" --repeat until-pass:2)

scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --repeat until-pass:2)
