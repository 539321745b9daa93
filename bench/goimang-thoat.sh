#!/usr/bin/env bash
# Times the quit with network calls in flight, and the calls' length with a nameserver that never
# answers, for one or two builds of bench/bench_thoat:
#   bench/goimang-thoat.sh [-n RUNS] before=BENCH_THOAT after=BENCH_THOAT
# Everything runs in a private user, mount and network namespace: loopback only, a nameserver on
# 127.0.0.1 that never answers (resolv.conf bound over in that namespace alone), and a certificate
# authority of the run's own added to the system's bundle there alone, so that the https host is
# trusted. The hosts: plain http and https, each answering every request with a redirect to
# itself on a new connection (TLS is set up again and again), and a host that never answers.
# For each build and kind of call: CALLS calls, the quit after QUIT_MS (spread over the runs); the
# time from the quit to the exit (median and largest), and how the process ended.
set -euo pipefail
runs=8
[ "${1:-}" = "-n" ] && { runs=$2; shift 2; }
[ $# -ge 1 ] || { echo "usage: $0 [-n RUNS] before=BENCH_THOAT after=BENCH_THOAT" >&2; exit 2; }
if [ -z "${QUORVEL_THOAT_NS:-}" ]; then
  exec unshare -rmn env QUORVEL_THOAT_NS=1 "$0" -n "$runs" "$@"
fi

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
ip link set lo up
printf 'nameserver 127.0.0.1\n' > "$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=thoat-ca \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
  -keyout "$work/host.key" -out "$work/host.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$work/san"
openssl x509 -req -in "$work/host.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
  -extfile "$work/san" -out "$work/host.pem" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" > "$work/bundle.crt"
mount --bind "$work/bundle.crt" /etc/ssl/certs/ca-certificates.crt

python3 - "$work" <<'PY' &
import socket, ssl, sys, threading
work = sys.argv[1]
def redirect(port, tls):
    s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port)); s.listen(256)
    ctx = None
    if tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(work + "/host.pem", work + "/host.key")
    scheme = "https" if tls else "http"
    def one(c):
        try:
            if ctx: c = ctx.wrap_socket(c, server_side=True)
            data = b""
            while b"\r\n\r\n" not in data:
                d = c.recv(4096)
                if not d: return
                data += d
            c.sendall(b"HTTP/1.1 302 Found\r\nLocation: %s://127.0.0.1:%d/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" % (scheme.encode(), port))
        except Exception: pass
        finally: c.close()
    while True:
        c, _ = s.accept(); threading.Thread(target=one, args=(c,), daemon=True).start()
def silent(port):
    s = socket.socket(); s.bind(("127.0.0.1", port)); s.listen(256); held = []
    while True: held.append(s.accept()[0])
def dns():
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(("127.0.0.1", 53))
    while True: u.recv(4096)
for f, a in ((redirect, (18080, False)), (redirect, (18443, True)), (silent, (18081,)), (dns, ())):
    threading.Thread(target=f, args=a, daemon=True).start()
threading.Event().wait()
PY
sleep 1

python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time, statistics
runs = int(sys.argv[1])
kinds = [("plain", "http://127.0.0.1:18080/"), ("tls", "https://127.0.0.1:18443/"),
         ("silent", "http://127.0.0.1:18081/"), ("resolving", "http://velmora.test:18080/")]
for arg in sys.argv[2:]:
    name, prog = arg.split("=", 1)
    for kind, url in kinds:
        times, ends = [], {}
        for i in range(runs):
            quit_ms = 300 + 1200 * i // max(runs - 1, 1)
            p = subprocess.Popen([prog, "thoat", url, "4", str(quit_ms)], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True)
            quit_ns = None
            for line in p.stdout:
                if line.startswith("quit "):
                    quit_ns = int(line.split()[1]); break
            try:
                rc = p.wait(timeout=120)
            except subprocess.TimeoutExpired:
                p.kill(); rc = p.wait()
            end = time.monotonic_ns()
            if quit_ns is not None: times.append((end - quit_ns) / 1e6)
            key = "status %d" % rc if rc >= 0 else "signal %d" % -rc
            ends[key] = ends.get(key, 0) + 1
        med = statistics.median(times) if times else float("nan")
        print("%-7s %-10s quit to exit: median %7.0f ms, largest %7.0f ms; %s" %
              (name, kind, med, max(times) if times else float("nan"),
               ", ".join("%s x%d" % kv for kv in sorted(ends.items()))), flush=True)
    out = subprocess.run([prog, "han", "http://velmora.test:18080/", "8000", "15000"], capture_output=True,
                         text=True, timeout=120).stdout
    for line in out.splitlines():
        print("%-7s hung resolver, %s" % (name, line), flush=True)
PY
