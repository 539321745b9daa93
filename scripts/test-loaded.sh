#!/usr/bin/env bash
# Runs the whole test suite in several copies side by side, for several rounds, so that every
# test runs on a machine loaded well past its cores; reports which tests failed in each copy of
# each round. A test that fails only here is waiting on time instead of on what it needs.
#
#   scripts/test-loaded.sh [-n copies] [-r rounds] [-j parallel] [-o out] [-c] [-R regex] [build-dir]
#
#   -n  copies run side by side (default 4)
#   -r  rounds (default 5)
#   -j  ctest --parallel of each copy (default: the number of cores, at most 8)
#   -o  where the logs go (default: a new folder under /tmp)
#   -c  run a copy of the built tree made first, so the tree itself can be rebuilt meanwhile
#       (the capture tests still start the program of the tree itself)
#   -R  only the tests whose names match (ctest -R)
#   build-dir  an already built tree (default build-asan)
#
# Each copy is a ctest run of its own: its own ctest folder (logs, cost data) that points at the
# built tree, and its own TMPDIR, so the test programs' temporary homes and files never meet.
# The built tree is only read; without -c, do not rebuild it while this runs. Tests are never
# retried.
set -euo pipefail

copies=4
rounds=5
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
out=
copy=
only=()
while getopts "n:r:j:o:cR:" o; do
  case $o in
    n) copies=$OPTARG ;;
    r) rounds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    c) copy=1 ;;
    R) only=(-R "$OPTARG") ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-asan}")
[ -f "$build/CTestTestfile.cmake" ] || { echo "no ctest tree in $build" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/quorvel-loaded-XXXXXX)
mkdir -p "$out"
out=$(realpath "$out")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The test lists are found once, before the copies start, so no two copies write them at once.
ctest --test-dir "$build" -N >/dev/null 2>&1
if [ -n "$copy" ]; then
  rm -rf "$out/tree"
  cp -a "$build" "$out/tree"
  # ctest's files name the tree by its full path. The lists go last, so they stay newer than
  # the files that include them and are not made again.
  find "$out/tree" -name CTestTestfile.cmake -o -name '*_include.cmake' | while IFS= read -r f; do
    sed -i "s#$build/#$out/tree/#g; s#$build\"#$out/tree\"#g" "$f"
  done
  find "$out/tree" -name '*_tests.cmake' -exec sed -i "s#$build/#$out/tree/#g" {} +
  build="$out/tree"
fi
ctest --test-dir "$build" -N "${only[@]}" >"$out/list.txt"
total=$(sed -n 's/^Total Tests: //p' "$out/list.txt")
echo "$total tests, $copies copies side by side with --parallel $jobs, $rounds rounds; logs in $out"

for k in $(seq 1 "$copies"); do
  mkdir -p "$out/copy$k"
  printf 'subdirs("%s")\n' "$build" >"$out/copy$k/CTestTestfile.cmake"
done

: >"$out/failed.txt"
for r in $(seq 1 "$rounds"); do
  start=$(date +%s)
  pids=()
  for k in $(seq 1 "$copies"); do
    tmp="$out/copy$k/tmp"
    rm -rf "$tmp"
    mkdir -p "$tmp"
    (cd "$out/copy$k" && TMPDIR="$tmp" ctest --parallel "$jobs" --output-on-failure "${only[@]}" \
        >"$out/round$r-copy$k.log" 2>&1 || true) &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p"; done
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "round $r: $(( $(date +%s) - start )) s, load $load"
  for k in $(seq 1 "$copies"); do
    log="$out/round$r-copy$k.log"
    summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (ctest did not finish)")
    failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" \
               | sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(([^)]*)\)$/\1 (\2)/p')
    echo "  copy $k: $summary"
    if [ -n "$failed" ]; then
      while IFS= read -r t; do
        echo "    FAILED $t"
        echo "round $r copy $k: $t" >>"$out/failed.txt"
      done <<<"$failed"
    fi
  done
done

n=$(wc -l <"$out/failed.txt")
if [ "$n" -eq 0 ]; then
  echo "no failures in $rounds rounds of $copies copies"
else
  echo "$n failures; by test:"
  sed -E 's/^round [0-9]+ copy [0-9]+: //' "$out/failed.txt" | sort | uniq -c | sort -rn
  exit 1
fi
