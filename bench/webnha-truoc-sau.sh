#!/bin/sh
# Measures the local server of an earlier commit (default: main) and of this tree in one run, in
# turn, twice each, so both see the same load on the machine.
#   bash bench/webnha-truoc-sau.sh [commit] [benchmark filter]
set -eu
truoc=${1:-main}
loc=${2:-.}
goc=$(cd "$(dirname "$0")/.." && pwd)
dung="$goc/build-bench"
cmake -S "$goc" -B "$dung" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF \
  -DQUORVEL_BENCH_WEBNHA_TRUOC="$(git -C "$goc" rev-parse "$truoc")" \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$dung" -j3 --target bench_webnha bench_webnha_truoc >/dev/null
for lan in 1 2; do
  for ban in truoc sau; do
    chay="$dung/bench/bench_webnha"
    [ "$ban" = truoc ] && chay="$dung/bench/bench_webnha_truoc"
    echo "== $ban ($lan)"
    QT_QPA_PLATFORM=offscreen "$chay" --benchmark_filter="$loc" 2>&1 | grep -E '^BM_'
  done
done
