# Shared by the server's scripts: what program-common.sh gives, the real program started with its
# server on a free port (never 3696) and waited for until it serves a reading, and the slow clients.
. "$(dirname "${BASH_SOURCE[0]}")/program-common.sh"

# What a sanitizer build needs to stop at its first report and ignore leaks at exit.
sanitizer_env=(ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

start_program() {
  local label=$1 h="$work/$1"
  # Extra environment for the program (sanitizer options) comes in program_env.
  port[$label]=$(free_port)
  launch_program "$label" QUORVEL_WEB_CONG="${port[$label]}" ${program_env[@]+"${program_env[@]}"}
  pids[$label]=$started_pid
  # The first reading comes about two seconds after start; until then the answer is 503.
  for _ in $(seq 150); do
    curl -s -o "$h/body" -w '%{http_code}' "http://127.0.0.1:${port[$label]}/do" 2>/dev/null | grep -q 200 && return
    sleep 0.2
  done
  echo "$label: no reading served" >&2
  exit 1
}

# Asks the program started as `label` to stop, and gives it ten seconds to go.
stop_program() {
  local pid=${pids[$1]}
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
}

# The slow clients and the probe; prints "probes ok failed p50_ms p99_ms slow_dropped".
write_slow_py() {
cat > "$work/slow.py" <<'PY'
import socket, sys, threading, time
port, secs = int(sys.argv[1]), float(sys.argv[2])
stop = threading.Event()
line = b"GET /do HTTP/1.1\r\nHost: mac\r\nX-Pad: " + b"a" * 100000
dropped = 0
def slow():
    global dropped
    socks, sent = [None] * 300, [0] * 300
    beat = time.monotonic()
    while not stop.is_set():
        for i in range(300):
            s = socks[i]
            if s is not None:
                try:
                    if s.recv(1, socket.MSG_DONTWAIT) == b"":
                        raise ConnectionError
                except BlockingIOError:
                    pass
                except OSError:
                    s.close(); s = socks[i] = None; dropped += 1
            if s is None:
                s = socks[i] = socket.socket(); s.setblocking(False); sent[i] = 0
                try: s.connect(("127.0.0.1", port))
                except BlockingIOError: pass
                except OSError: pass
            try:
                if s.send(line[sent[i]:sent[i] + 1], socket.MSG_NOSIGNAL) == 1: sent[i] += 1
            except OSError:
                pass
        beat += 0.15
        time.sleep(max(0.0, beat - time.monotonic()))
    for s in socks:
        if s is not None: s.close()
def probe():
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    t0 = time.monotonic()
    s.sendall(b"GET /do HTTP/1.1\r\nHost: mac\r\n\r\n")
    data = b""
    while True:
        d = s.recv(4096)
        if not d: break
        data += d
    s.close()
    return (time.monotonic() - t0) * 1000 if data.startswith(b"HTTP/1.1 200 OK") else None
t = threading.Thread(target=slow); t.start()
time.sleep(1.0)  # the slow connections are all open first
print("start", flush=True)
times, failed, end = [], 0, time.monotonic() + secs
while time.monotonic() < end:
    try: r = probe()
    except OSError: r = None
    if r is None: failed += 1
    else: times.append(r)
    time.sleep(0.5)
print("end", flush=True)
stop.set(); t.join()
times.sort()
pct = lambda p: times[min(len(times) - 1, int(p * len(times)))] if times else 0
print(f"probes {len(times)} {failed} {pct(0.5):.2f} {pct(0.99):.2f} {dropped}")
PY
}
