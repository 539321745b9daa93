#!/usr/bin/env bash
# Checks every include of the program against the README's Layout table: a file's row is the
# longest folder (or file) of the table that begins its path, and it may include its own row
# and the rows its "may include" cell names. Only platform/ itself and a row that may include
# everything see the Linux implementations in platform/linux/; the others see its interfaces.
#   scripts/floors.sh [project folder]      prints each refused include; fails if there is one
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

files=$(find . \( -path ./tests -o -path ./bench -o -path './build*' -o -path './.*' \) -prune -o \
             -type f \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##' | sort)

# shellcheck disable=SC2086
awk -v files="$files" '
function rowOf(path,   i, k, best, bestLen) {
    best = 0; bestLen = 0
    for (i = 1; i <= nrows; i++)
        for (k = 1; k <= npaths[i]; k++)
            if (index(path, paths[i, k]) == 1 && length(paths[i, k]) > bestLen) {
                best = i; bestLen = length(paths[i, k])
            }
    return best
}
FNR == NR {
    if ($0 ~ /^## /) inLayout = ($0 == "## Layout")
    if (!inLayout || $0 !~ /^\| *[0-9]+ *\|/) next
    n = split($0, cell, "|")
    nrows++
    floor[nrows] = cell[2] + 0
    may[nrows] = cell[5]
    # The folder cell: every backticked path (a folder ends in /, a unit or file has none).
    s = cell[3]
    while (match(s, /`[^`]+`/)) {
        p = substr(s, RSTART + 1, RLENGTH - 2); s = substr(s, RSTART + RLENGTH)
        if (p ~ /\// || p ~ /\.(cpp|h)$/) paths[nrows, ++npaths[nrows]] = p
    }
    label[nrows] = paths[nrows, 1]
    next
}
END {
    if (nrows == 0) { print "floors: no Layout table in README.md"; exit 2 }
    # What each row may include, from its cell.
    for (i = 1; i <= nrows; i++) {
        c = may[i]
        all[i] = (c ~ /everything/)
        for (j = 1; j <= nrows; j++) ok[i, j] = (i == j) || all[i]
        if (all[i] || c ~ /nothing/) continue
        if (match(c, /floors [0-9]+[^0-9]+[0-9]+/)) {
            split(substr(c, RSTART + 7, RLENGTH - 7), r, /[^0-9]+/)
            for (j = 1; j <= nrows; j++) if (floor[j] >= r[1] && floor[j] <= r[2]) ok[i, j] = 1
        }
        if (match(c, /floor [0-9]+ and below/)) {
            top = substr(c, RSTART + 6) + 0
            for (j = 1; j <= nrows; j++) if (floor[j] <= top) ok[i, j] = 1
        }
        s = c
        while (match(s, /`[^`]+`/)) {
            p = substr(s, RSTART + 1, RLENGTH - 2); s = substr(s, RSTART + RLENGTH)
            t = rowOf(p)
            if (!t) { print "floors: README row " label[i] " names " p ", which has no row"; bad++; continue }
            ok[i, t] = 1
        }
        if (match(c, /`[^`]+` and below/)) {
            t = rowOf(substr(c, RSTART + 1, index(substr(c, RSTART + 1), "`") - 1))
            for (j = 1; j <= nrows; j++) if (floor[j] < floor[t]) ok[i, j] = 1
        }
    }
    nf = split(files, list, "\n")
    for (f = 1; f <= nf; f++) {
        file = list[f]
        me = rowOf(file)
        if (!me) { print file ": not in the Layout table"; bad++; continue }
        line = 0
        while ((getline text < file) > 0) {
            line++
            if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
            sub(/^[^"]*"/, "", text); sub(/".*/, "", text)
            if (text !~ /\//) continue          # a file of its own folder
            t = rowOf(text)
            if (!t) { print file ":" line ": includes " text ", which is in no row"; bad++; continue }
            if (!ok[me, t]) {
                print file ":" line ": " label[me] " (floor " floor[me] ") may not include " text " (" label[t] ", floor " floor[t] ")"
                bad++
            } else if (text ~ /^platform\/linux\// && floor[me] != 1 && !all[me]) {
                print file ":" line ": " label[me] " may include only the interfaces of platform/, not " text
                bad++
            }
        }
        close(file)
    }
    if (bad) { print bad " include(s) the Layout table does not allow"; exit 1 }
}
' README.md
