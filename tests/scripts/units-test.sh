#!/usr/bin/env bash
# scripts/units.sh on a small tree: it writes the table from each header's opening comment, and
# --check fails once a header's comment has changed.
#   units-test.sh <the project's scripts folder>
set -euo pipefail
units="$1/units.sh"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t"/{core,platform}
printf '%s\n' '# X' '' '<!-- units: written by scripts/units.sh -->' '<!-- /units -->' '' '## Next' > "$t/README.md"
printf '%s\n' '#pragma once' '// The hub: owns every service (and the tick: once a second); more.' '#include <QString>' > "$t/core/Khay.h"
printf '%s\n' '#pragma once' '// A value | or two.' > "$t/core/Gia.h"
printf '%s\n' '#pragma once' '// English already.' > "$t/platform/Host.h"
bash "$units" "$t"
table=$(grep '^| `' "$t/README.md")
expected='| `core/Gia` | A value \| or two |
| `core/Khay` | The hub |'
[ "$table" = "$expected" ] || { echo "wrote:"; echo "$table"; exit 1; }
grep -q '^## Next$' "$t/README.md" || { echo "lost the rest of the README"; exit 1; }
bash "$units" --check "$t"
printf '%s\n' '#pragma once' '// The tray hub.' > "$t/core/Khay.h"
if bash "$units" --check "$t" 2>/dev/null; then echo "--check missed a changed comment"; exit 1; fi
exit 0
