#!/usr/bin/env bash
# Writes the README's Units table, between its two markers, from each header's opening comment
# (up to its first colon, semicolon or full stop): every unit outside platform/, whose names are
# English already.
#   scripts/units.sh [--check] [project folder]   --check: change nothing, fail if the table is stale
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
cd "${1:-$(dirname "$0")/..}"

begin='<!-- units: written by scripts/units.sh -->'
end='<!-- /units -->'

headers=$(find . \( -path ./tests -o -path ./bench -o -path ./platform -o -path './build*' -o -path './.*' \) -prune \
               -o -type f -name '*.h' -print | sed 's#^\./##' | LC_ALL=C sort)

# shellcheck disable=SC2086
table=$(awk '
function gist(text,   i, c, depth, q) {
    depth = 0; q = 0
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "(") depth++
        else if (c == ")") depth--
        else if (c == "\"") q = !q
        else if (!depth && !q && (c == ":" || c == ";" || c == ".") && (i == length(text) || substr(text, i + 1, 1) == " "))
            return substr(text, 1, i - 1)
    }
    return text
}
FNR == 1 { if (NR > 1) emit(); file = FILENAME; text = ""; started = 0; done = 0 }
!done && /^#pragma once/ { next }
!done && /^[ \t]*\/\// { started = 1; line = $0; sub(/^[ \t]*\/\/ ?/, "", line); text = text (text == "" ? "" : " ") line; next }
{ done = 1 }
function emit(   unit, g) {
    unit = file; sub(/\.h$/, "", unit)
    if (text == "") { print "units: " file " opens with no comment" > "/dev/stderr"; failed = 1; return }
    g = gist(text); gsub(/\|/, "\\|", g)
    print "| `" unit "` | " g " |"
}
END { if (NR > 0) emit(); if (failed) exit 1 }
' $headers)

new=$(printf '%s\n\n| unit | what |\n|---|---|\n%s\n%s\n' "$begin" "$table" "$end")

if ! grep -qxF "$begin" README.md || ! grep -qxF "$end" README.md; then
  echo "units: README.md lacks the markers of its Units table" >&2
  exit 1
fi
current=$(awk -v b="$begin" -v e="$end" '$0 == b {on = 1} on {print} $0 == e {on = 0}' README.md)

if [ "$check" = 1 ]; then
  if [ "$current" != "$new" ]; then
    echo "units: the README's Units table is stale; run scripts/units.sh" >&2
    diff <(printf '%s\n' "$current") <(printf '%s\n' "$new") >&2 || true
    exit 1
  fi
  exit 0
fi

tmp=$(mktemp)
UNITS_NEW="$new" awk -v b="$begin" -v e="$end" '
$0 == b { print ENVIRON["UNITS_NEW"]; skip = 1; next }
$0 == e { skip = 0; next }
!skip { print }
' README.md > "$tmp"
cat "$tmp" > README.md
rm -f "$tmp"
