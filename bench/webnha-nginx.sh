#!/usr/bin/env bash
# The local display server of the real program against nginx, side by side in one run, under
# three loads, all on 127.0.0.1, each bounded in time:
#   c50    wrk, 50 connections, one request per connection (both sides close after the reply)
#   c500   the same with 500 connections
#   slow   300 connections that each send a byte of a never-ending request every 0.15 s (and
#          come back when dropped), plus a reading request every 0.5 s on a fresh connection;
#          measured against nginx twice: as configured (it waits 60 s for a request's headers) and
#          "nginx5s", whose headers must come within 5 s as the program's request does, so it drops
#          and takes back the slow clients as the program does
# For each: requests per second, the server's CPU (share of one core: the program's whole
# process, and its serving threads alone; for nginx master and workers), requests per CPU-second
# and latency percentiles, then the ratios to nginx. Every load goes to each server in turn, so all of them see the same machine.
#
#   bench/webnha-nginx.sh [-r runs] [-t seconds] [-s settle] [-l "loads"] label=program ...
#   (-l: which loads, "c50 c500 slow" by default)
#
# The programs settle first (20 s by default): their start-up work is not the server's.
#
# Each program runs headless with its own home and XDG folders and session bus, its server on a
# free port (QUORVEL_WEB_CONG), never 3696; the service address points at a closed local port.
# nginx 1.22 (Debian) runs 2 workers and answers every path with the program's own reading body
# (taken from the first program), closing each connection after the reply as the program does.
set -euo pipefail

runs=3
secs=10
settle=20
loads="c50 c500 slow"
while getopts "r:t:s:l:" o; do
  case $o in
    r) runs=$OPTARG ;;
    t) secs=$OPTARG ;;
    s) settle=$OPTARG ;;
    l) loads=$OPTARG ;;
    *) sed -n '2,23p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,23p' "$0"; exit 2; }
for load in $loads; do
  case $load in c50 | c500 | slow) ;; *) echo "unknown load: $load (c50, c500 or slow)" >&2; exit 2 ;; esac
done

if ! command -v nginx >/dev/null || ! command -v wrk >/dev/null; then
  while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do sleep 5; done
  apt-get install -y nginx-light wrk >/dev/null || { apt-get update >/dev/null && apt-get install -y nginx-light wrk >/dev/null; }
fi

. "$(dirname "$0")/webnha-common.sh"

write_slow_py
declare -A port pids
read_programs "$@"

# start_nginx name [directive]: an nginx with the given extra directive in its http block.
start_nginx() {
  local name=$1 extra=${2:-} n="$work/$1" body
  mkdir -p "$n/logs"
  port[$name]=$(free_port)
  # The body as an nginx string: backslashes and single quotes escaped.
  body=$(sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g" "$work/${labels[0]}/body")
  cat > "$n/nginx.conf" <<CONF
worker_processes 2;
worker_rlimit_nofile 8192;
pid $n/nginx.pid;
error_log $n/logs/error.log crit;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_timeout 0;
  $extra
  client_body_temp_path $n/body; proxy_temp_path $n/proxy; fastcgi_temp_path $n/fastcgi;
  uwsgi_temp_path $n/uwsgi; scgi_temp_path $n/scgi;
  server {
    listen 127.0.0.1:${port[$name]};
    location / {
      default_type "application/json; charset=utf-8";
      add_header Cache-Control no-store;
      return 200 '$body';
    }
  }
}
CONF
  nginx -p "$n" -c "$n/nginx.conf" -g 'daemon off;' &
  pids_to_stop+=($!)
  pids[$name]=$!
  for _ in $(seq 50); do
    curl -s -o "$n/served" "http://127.0.0.1:${port[$name]}/do" 2>/dev/null && break
    sleep 0.1
  done
  cmp -s "$n/served" "$work/${labels[0]}/body" || { echo "$name does not serve the program's body" >&2; exit 1; }
}

for l in "${labels[@]}"; do start_program "$l"; done
start_nginx nginx
start_nginx nginx5s "client_header_timeout 5s;"
servers=(nginx "${labels[@]}")
echo "body: $(wc -c < "$work/${labels[0]}/body") bytes; ${secs}s per load, $runs runs; servers side by side:"
echo "  nginx $(nginx -v 2>&1 | sed 's/.*\///'), 2 workers (pid ${pids[nginx]}, port ${port[nginx]});" \
  "nginx5s the same with client_header_timeout 5s (pid ${pids[nginx5s]}, port ${port[nginx5s]}), slow load only"
for l in "${labels[@]}"; do echo "  $l: ${prog[$l]} (pid ${pids[$l]}, port ${port[$l]})"; done
sleep "$settle"

# Time on a CPU of a server, in nanoseconds, read in one pass: "whole serving". For nginx both are
# master and workers; for a program, the whole process and its serving threads alone: the threads
# that carry the program's own name (Qt names the threads it starts; the main thread is the
# process itself).
cpu_now() {
  local s=$1 p=${pids[$1]} whole=0 serving=0 t name comm v
  if [ "${s#nginx}" != "$s" ]; then
    whole=$(cpu_ns $(tree "$p"))
    echo "$whole $whole"
    return
  fi
  read -r name < /proc/"$p"/comm
  for t in /proc/"$p"/task/*; do
    read -r v _ < "$t/schedstat" 2>/dev/null || continue
    whole=$((whole + v))
    [ "${t##*/}" = "$p" ] && continue
    read -r comm < "$t/comm" 2>/dev/null || continue
    [ "$comm" = "$name" ] && serving=$((serving + v))
  done
  echo "$whole $serving"
}
serving_threads() {
  local p=${pids[$1]} name
  read -r name < /proc/"$p"/comm
  grep -lx "$name" /proc/"$p"/task/*/comm | grep -vc "/task/$p/comm"
}

# One load against one server; prints "rps cpu_pct req_per_cpu_s p50_ms p99_ms errors
# serving_cpu_pct serving_req_per_cpu_s".
wrk_load() {
  local s=$1 conns=$2 threads=$3 c0 c1 t0 t1 w0 w1 out
  read -r c0 t0 < <(cpu_now "$s"); w0=$(date +%s%N)
  out=$(wrk -t"$threads" -c"$conns" -d"${secs}s" --latency -H 'Connection: close' "http://127.0.0.1:${port[$s]}/do" 2>&1)
  read -r c1 t1 < <(cpu_now "$s"); w1=$(date +%s%N)
  echo "$out" > "$work/last-wrk-$s"
  echo "$out" | awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v w=$((w1 - w0)) '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /requests in/ { req = $1 }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) }
    /Socket errors/ { gsub(/,/, ""); err = $4 + $6 + $8 + $10 }
    /Non-2xx/ { err += $NF }
    END { printf "%.0f %.2f %.0f %.3f %.3f %d %.2f %.0f\n", req / (w / 1e9), 100 * c / w, req / (c / 1e9), p50, p99, err,
                 100 * t / w, req / (t / 1e9) }'
}

# Prints "cpu_pct p50_ms p99_ms probes failed dropped serving_cpu_pct".
slow_load() {
  local s=$1 c0 c1 t0 t1 w0 w1 out
  coproc SLOW { python3 "$work/slow.py" "${port[$s]}" "$secs"; }
  # A copy of its output: bash closes the coprocess's own once it has ended.
  local line fd pid=$SLOW_PID
  exec {fd}<&"${SLOW[0]}"
  read -r line <&"$fd"
  read -r c0 t0 < <(cpu_now "$s"); w0=$(date +%s%N)
  read -r line <&"$fd"
  read -r c1 t1 < <(cpu_now "$s"); w1=$(date +%s%N)
  read -r line <&"$fd"
  exec {fd}<&-
  wait "$pid" 2>/dev/null || true
  set -- $line
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v ok="$2" -v bad="$3" -v p50="$4" -v p99="$5" -v dr="$6" \
    'BEGIN { printf "%.2f %.2f %.2f %d %d %d %.2f\n", 100 * c / w, p50, p99, ok, bad, dr, 100 * t / w }'
}

for l in "${labels[@]}"; do echo "  $l: $(serving_threads "$l") serving threads"; done
declare -A res
for run in $(seq "$runs"); do
  echo
  echo "== run $run"
  for load in $loads; do
    on=("${servers[@]}")
    [ $load = slow ] && on=(nginx nginx5s "${labels[@]}")
    for s in "${on[@]}"; do
      case $load in
        c50) res[$run,$load,$s]=$(wrk_load "$s" 50 2) ;;
        c500) res[$run,$load,$s]=$(wrk_load "$s" 500 4) ;;
        slow) res[$run,$load,$s]=$(slow_load "$s") ;;
      esac
      sleep 1
    done
    for s in "${on[@]}"; do
      if [ $load = slow ]; then
        set -- ${res[$run,$load,$s]} ${res[$run,$load,nginx]} ${res[$run,$load,nginx5s]}
        awk -v s="$s" -v l="$load" -v cpu="$1" -v p50="$2" -v p99="$3" -v ok="$4" -v bad="$5" -v dr="$6" -v tcpu="$7" \
            -v ncpu="$8" -v np50="$9" -v n5cpu="${15}" '
          BEGIN { printf "  %-5s %-8s CPU %6.2f %% (serving %6.2f %%)  probe p50 %7.2f ms  p99 %7.2f ms  probes %d failed %d  slow dropped %d", l, s, cpu, tcpu, p50, p99, ok, bad, dr
                  if (s !~ /^nginx/) printf "   | vs nginx: CPU %.2fx (serving %.2fx)  p50 %.2fx | vs nginx5s: CPU %.2fx (serving %.2fx)", cpu / ncpu, tcpu / ncpu, p50 / np50, cpu / n5cpu, tcpu / n5cpu
                  printf "\n" }'
      else
        set -- ${res[$run,$load,$s]} ${res[$run,$load,nginx]}
        awk -v s="$s" -v l="$load" -v rps="$1" -v cpu="$2" -v rpc="$3" -v p50="$4" -v p99="$5" -v err="$6" -v trpc="$8" \
            -v nrps="$9" -v nrpc="${11}" -v np99="${13}" '
          BEGIN { printf "  %-5s %-8s %7.0f req/s  CPU %6.1f %%  %7.0f req/CPU-s (serving %7.0f)  p50 %7.3f ms  p99 %7.3f ms  errors %d", l, s, rps, cpu, rpc, trpc, p50, p99, err
                  if (s != "nginx") printf "   | vs nginx: req/s %.2fx  req/CPU-s %.2fx (serving %.2fx)  p99 %.2fx", rps / nrps, rpc / nrpc, trpc / nrpc, p99 / np99
                  printf "\n" }'
      fi
    done
  done
done
echo
for l in "${labels[@]}"; do
  awk -v l="$l" '/^VmRSS/ { printf "%s: RSS at the end %.1f MB\n", l, $2 / 1024 }' /proc/"${pids[$l]}"/status
  grep -v '^dbus-daemon\[' "$work/$l/stderr" | sort | uniq -c | head -5 | sed "s/^/  $l stderr: /" || true
done
