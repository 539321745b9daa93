#!/usr/bin/env bash
# The local display server of the real program under random and slow clients, meant for the
# ASan + UBSan build (build-asan/quorvel): webnha-fuzz.py's random requests, then 300 slow clients
# with a reading request every 0.5 s, then the program is stopped and its standard error searched
# for sanitizer reports. All on 127.0.0.1, bounded in time.
#
#   bench/webnha-fuzz.sh [-t seconds] program
set -euo pipefail

secs=60
while getopts "t:" o; do
  case $o in
    t) secs=$OPTARG ;;
    *) sed -n '2,7p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n '2,7p' "$0"; exit 2; }

. "$(dirname "$0")/webnha-common.sh"

declare -A prog port pids
prog[asan]=$(readlink -f "$1")
program_env=("${sanitizer_env[@]}")
write_slow_py
start_program asan
echo "program ${prog[asan]} (pid ${pids[asan]}, port ${port[asan]})"
ok=0
python3 "$(dirname "$0")/webnha-fuzz.py" "${port[asan]}" "$secs" 16 "${SEED:-1}" || ok=1
coproc SLOW { python3 "$work/slow.py" "${port[asan]}" "$((secs / 2))"; }
while read -r line <&"${SLOW[0]}"; do
  case $line in probes*) set -- $line; echo "slow: probes $2 ok, $3 failed, p50 $4 ms, p99 $5 ms, slow dropped $6" ;; esac
done
[ "${3:-1}" = 0 ] || ok=1
kill -0 "${pids[asan]}" 2>/dev/null || { echo "the program has died"; ok=1; }
stop_program asan
if grep -E 'ERROR: AddressSanitizer|runtime error|ERROR: LeakSanitizer' "$work/asan/stderr"; then
  ok=1
else
  echo "sanitizers: no report"
fi
exit $ok
