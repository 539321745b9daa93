#!/usr/bin/env bash
# scripts/floors.sh on a small tree: it lets through what the table allows and refuses the rest.
#   floors-test.sh <the project's scripts folder>
set -euo pipefail
floors="$1/floors.sh"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t"/{platform/linux,core,measure,lanserver,ui,top}
cat > "$t/README.md" <<'MD'
## Layout

| floor | folder | what | may include |
|---|---|---|---|
| 1 | `platform/` | the system | nothing of the program |
| 2 | `core/` | basics | `platform/` interfaces |
| 3 | `measure/` | sensors | `core/`, `platform/` |
| 3 | `lanserver/` | server | `core/`, `platform/` |
| 5 | `ui/` | views | floors 1–3 |
| 9 | `top/`, `main.cpp` | entry | everything |

## Next
MD
inc() { f="$t/$1"; shift; for i in "$@"; do printf '#include "%s"\n' "$i"; done > "$f"; }
inc platform/Host.h
inc platform/linux/LinuxHost.h platform/Host.h
inc core/Luat.h platform/Host.h
inc measure/Cam.cpp core/Luat.h platform/Host.h Cam.h
inc lanserver/Web.cpp core/Luat.h
inc ui/View.cpp measure/Cam.h lanserver/Web.h core/Luat.h
inc top/App.cpp ui/View.h platform/linux/LinuxHost.h
inc main.cpp top/App.h
out=$(bash "$floors" "$t") || { echo "refused an allowed tree:"; echo "$out"; exit 1; }

inc core/Bad.cpp measure/Cam.h platform/linux/LinuxHost.h
inc measure/Bad.cpp lanserver/Web.h
inc ui/Bad.cpp top/App.h
inc platform/Bad.cpp core/Luat.h
inc stray.cpp
if out=$(bash "$floors" "$t"); then echo "let a refused include through"; exit 1; fi
expected="core/Bad.cpp:1
core/Bad.cpp:2
measure/Bad.cpp:1
platform/Bad.cpp:1
stray.cpp
ui/Bad.cpp:1"
got=$(printf '%s\n' "$out" | grep -v 'does not allow$' | cut -d' ' -f1 | sed 's/:$//' | LC_ALL=C sort)
if [ "$got" != "$expected" ]; then
  echo "refused:"; echo "$out"; echo "got:"; echo "$got"; exit 1
fi
