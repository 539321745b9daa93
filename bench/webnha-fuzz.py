#!/usr/bin/env python3
"""Random requests against the local display server on 127.0.0.1, for a bounded time and count:
broken, split, oversized and truncated requests, pauses around the quiet time, half-closes and
resets. Every reply that comes must be whole and one of the server's; the server must still
answer a reading request at the end.

    webnha-fuzz.py PORT [seconds] [threads] [seed]
"""
import random, socket, struct, sys, threading, time

port = int(sys.argv[1])
secs = float(sys.argv[2]) if len(sys.argv) > 2 else 60
threads = int(sys.argv[3]) if len(sys.argv) > 3 else 16
seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
max_cases = 200000  # a bound on the loop even on a very fast machine

STATUS = (b"HTTP/1.1 200 OK\r\n", b"HTTP/1.1 400 ERR\r\n", b"HTTP/1.1 404 ERR\r\n", b"HTTP/1.1 503 ERR\r\n")
lock = threading.Lock()
counts = {"cases": 0, "replies": 0, "closed": 0, "bad": 0}
bad_examples = []

def request(r):
    lines = [r.choice([b"GET /do HTTP/1.1", b"GET / HTTP/1.1", b"GET /", b"POST /lenh HTTP/1.1", b"get /do",
                       b"GET /dong", b"DELETE /do HTTP/1.1", b"", b"\xff\xfe", b"GET /do HTTP/1.1\r\n\r\n\r\n"])]
    for _ in range(r.randint(0, 6)):
        lines.append(r.choice([b"Host: mac", b"Origin: x", b"Content-Length: %d" % r.randint(0, 70000),
                               b"Content-Length: %d" % r.randint(0, 40), b"Content-Length: x", b"content-length:3",
                               b"X-Pad: " + b"a" * r.choice([0, 10, 1000, 70000]), b":", b"\xc3\x28: \xa0",
                               b"Transfer-Encoding: chunked"]))
    body = r.choice([b"", b'{"nhac":"next"}', b'{"nhac":1}', b"[", b"\x00" * 5, bytes(r.randrange(256) for _ in range(r.randint(0, 64)))])
    raw = b"\r\n".join(lines) + r.choice([b"\r\n\r\n", b"\r\n", b""]) + body
    if r.random() < 0.2:  # flip bytes
        raw = bytearray(raw)
        for _ in range(r.randint(1, 8)):
            if raw: raw[r.randrange(len(raw))] = r.randrange(256)
        raw = bytes(raw)
    if r.random() < 0.05:
        raw = bytes(r.randrange(256) for _ in range(r.randint(0, 3000)))
    return raw

def check(data):
    if not data:
        return True
    if not data.startswith(STATUS):
        return False
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep:
        return False
    for line in head.split(b"\r\n")[1:]:
        if line.startswith(b"Content-Length: "):
            return int(line[16:]) == len(body)
    return False

def one(r):
    raw = request(r)
    s = socket.socket()
    s.settimeout(15)
    s.connect(("127.0.0.1", port))
    cuts = sorted(r.sample(range(1, len(raw)), min(len(raw) - 1, r.randint(0, 4)))) if len(raw) > 1 else []
    pieces = [raw[a:b] for a, b in zip([0] + cuts, cuts + [len(raw)])]
    end = r.random()
    try:
        for i, p in enumerate(pieces):
            if i and r.random() < 0.5:
                time.sleep(r.choice([0.0, 0.05, 0.19, 0.25]))
            s.sendall(p)
        if end < 0.1:  # reset
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            s.close()
            return None
        if end < 0.2:
            s.close()
            return None
        if end < 0.5:
            s.shutdown(socket.SHUT_WR)
        data = b""
        while True:
            d = s.recv(65536)
            if not d:
                break
            data += d
        return data
    except OSError:
        return b""
    finally:
        s.close()

def worker(i, deadline):
    r = random.Random(seed * 1000 + i)
    while time.monotonic() < deadline:
        with lock:
            if counts["cases"] >= max_cases:
                return
            counts["cases"] += 1
        data = one(r)
        with lock:
            if data is None:
                counts["closed"] += 1
            elif not check(data):
                counts["bad"] += 1
                if len(bad_examples) < 5:
                    bad_examples.append(data[:200])
            elif data:
                counts["replies"] += 1

deadline = time.monotonic() + secs
ts = [threading.Thread(target=worker, args=(i, deadline)) for i in range(threads)]
for t in ts: t.start()
for t in ts: t.join()

s = socket.create_connection(("127.0.0.1", port), timeout=15)
s.sendall(b"GET /do HTTP/1.1\r\n\r\n")
last = b""
while True:
    d = s.recv(65536)
    if not d: break
    last += d
alive = last.startswith(STATUS[0]) or last.startswith(STATUS[3])
print(f"fuzz: {counts['cases']} cases, {counts['replies']} whole replies, {counts['closed']} closed by the client, "
      f"{counts['bad']} bad replies; still serving: {'yes' if alive else 'NO'}")
for b in bad_examples: print("  bad:", b)
sys.exit(0 if alive and counts["bad"] == 0 else 1)
