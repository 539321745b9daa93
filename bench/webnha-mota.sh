#!/usr/bin/env bash
# The real program under a low limit on open files, with many idle connections held to its local
# display server: for each limit and each program, the program is started under that limit (soft
# and hard alike, so the program cannot raise it; with -r the soft limit only), the idle clients
# open their connections (and a new one for each the server closes), and a reading request goes
# every 0.25 s. Prints, per run: whether the program still lives at the end, the share of requests
# answered within 1 s, and the median and 99th percentile of the answered ones. With -d the
# program shows its main window on that X display. All on 127.0.0.1.
#
#   bench/webnha-mota.sh [-t seconds] [-n idle] [-l "64 256 1024"] [-r] [-d :display] label=program ...
set -euo pipefail

secs=30
idle=1000
limits="64 256 1024"
soft_only=0
display=""
while getopts "t:n:l:rd:" o; do
  case $o in
    t) secs=$OPTARG ;;
    n) idle=$OPTARG ;;
    l) limits=$OPTARG ;;
    r) soft_only=1 ;;
    d) display=$OPTARG ;;
    *) sed -n '2,10p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,10p' "$0"; exit 2; }

. "$(dirname "$0")/webnha-common.sh"
declare -A port pids
read_programs "$@"
program_env=("${sanitizer_env[@]}")
[ -n "$display" ] && program_env+=(DISPLAY="$display")

cat > "$work/idle.py" <<'PY'
import selectors, socket, sys, threading, time
port, secs, n = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
stop = threading.Event()
reopened = 0
def idle():
    global reopened
    sel = selectors.DefaultSelector()
    def open_one():
        s = socket.socket(); s.setblocking(False)
        try: s.connect(("127.0.0.1", port))
        except BlockingIOError: pass
        except OSError: s.close(); return False
        sel.register(s, selectors.EVENT_READ)
        return True
    held = sum(open_one() for _ in range(n))
    while not stop.is_set():
        for key, _ in sel.select(0.05):
            s = key.fileobj
            try:
                if s.recv(4096): continue
            except BlockingIOError: continue
            except OSError: pass
            sel.unregister(s); s.close(); held -= 1
        # Closed ones come back in batches, as a crowd of clients would.
        while held < n and open_one():
            held += 1; reopened += 1
    for key in list(sel.get_map().values()): key.fileobj.close()
def probe():
    t0 = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.sendall(b"GET /do HTTP/1.1\r\nHost: mac\r\n\r\n")
    data = b""
    while True:
        d = s.recv(4096)
        if not d: break
        data += d
    s.close()
    return (time.monotonic() - t0) * 1000 if data.startswith(b"HTTP/1.1 200 OK") else None
t = threading.Thread(target=idle); t.start()
time.sleep(2.0)  # the idle connections are all open first
times, total, end = [], 0, time.monotonic() + secs
while time.monotonic() < end:
    total += 1
    try: r = probe()
    except OSError: r = None
    if r is not None: times.append(r)
    time.sleep(0.25)
stop.set(); t.join()
fast = sum(1 for x in times if x <= 1000)
times.sort()
pct = lambda p: times[min(len(times) - 1, int(p * len(times)))] if times else 0
print(f"probes {total} {len(times)} {fast} {pct(0.5):.2f} {pct(0.99):.2f} {reopened}")
PY

for limit in $limits; do
  for label in "${labels[@]}"; do
    run="$label-$limit"
    prog[$run]=${prog[$label]}
    hard=$limit
    [ "$soft_only" = 1 ] && hard=$(ulimit -Hn)
    launch_wrap=(prlimit "--nofile=$limit:$hard")
    start_program "$run"
    set -- $(python3 "$work/idle.py" "${port[$run]}" "$secs" "$idle")
    alive=yes
    kill -0 "${pids[$run]}" 2>/dev/null || alive=no
    share=$(python3 -c "print(f'{100 * $4 / $2:.1f}')")
    echo "$label limit $limit: alive $alive, $4 of $2 answered within 1 s ($share %), $3 answered," \
      "p50 $5 ms, p99 $6 ms, idle connections reopened $7"
    grep -m3 -E "GLib-ERROR|ERROR: AddressSanitizer|runtime error|Too many" "$work/$run/stderr" && cp "$work/$run/stderr" "/tmp/webnha-mota-$run.stderr" || true
    stop_program "$run"
  done
done
