#!/usr/bin/env bash
# The house rules that need no build: every include stands where the README's Layout table allows,
# the README's Units table is current, and every C++ file is formatted by .clang-format
# (QUORVEL_CHECK_FORMAT=0 skips that, for a machine with another clang-format). scripts/test.sh runs this before it builds.
set -euo pipefail
cd "$(dirname "$0")/.."
format="${QUORVEL_CHECK_FORMAT:-1}"

failed=0
scripts/floors.sh || failed=1
scripts/units.sh --check || failed=1
if [ "$format" = 1 ]; then
  scripts/format.sh --check || { echo "check: run scripts/format.sh" >&2; failed=1; }
fi
exit "$failed"
