#!/usr/bin/env bash
# Formats every C++ file of the project by .clang-format.
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists each file that differs and fails if one does
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z -- '*.h' '*.cpp'; }
else
  list() { find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0; }
fi
if [ "${1:-}" = "--check" ]; then
  list | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run -Werror
else
  list | xargs -0 -n 50 -P "$(nproc)" clang-format -i
fi
