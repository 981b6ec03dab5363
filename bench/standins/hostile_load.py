#!/usr/bin/env python3
"""Ordinary requests to the Ostrand stand-in while hostile clients without a token load it.

Starts <bin>/ostrand-standin on 127.0.0.1 (plain, then TLS) and, for each load, measures the
wall time of ordinary GET requests (a kept token, a new connection each) while the load runs:
  bogus-put:N   N clients send PUT with a 20 000-byte body and "Bearer bogus", read the 401, keep
                the socket open and come back at once
  burst:N       N clients at once send a POST of 1 000 000 bytes slowly (one piece of 1 000 bytes a
                second) without a token
  trickle:N     N clients send a POST of 100 000 bytes one byte every 3 s without a token
Prints one line a load: the median and the largest wait of the ordinary requests.

    python3 bench/standins/hostile_load.py build/bin [seconds]
"""
import collections
import json
import multiprocessing
import os
import resource
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request


def start(bindir, folder, tls):
    def hashed(secret):
        return subprocess.run([os.path.join(bindir, "ostrand-standin"), "--hash-secret"], input=secret.encode(),
                              capture_output=True, check=True).stdout.decode().strip()
    config = os.path.join(folder, "config.json")
    with open(config, "w") as f:
        json.dump({"Clients": [{"Id": "quorvelcv", "SecretHash": hashed("123abc")}],
                   "Users": [{"Id": 1, "Name": "demo", "PasswordHash": hashed("p")}]}, f)
    args = [os.path.join(bindir, "ostrand-standin"), "--db", os.path.join(folder, "db.sqlite"), "--config", config,
            "--port", "0", "--stop-on-stdin-eof"]
    if tls:
        key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                       capture_output=True, check=True)
        args += ["--tls-cert", cert, "--tls-key", key]
    proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    line = proc.stdout.readline().decode()
    port = int(line.rsplit(":", 1)[1])
    return proc, port


class Target:
    def __init__(self, port, tls):
        self.port, self.tls = port, tls
        self.context = ssl.create_default_context()
        self.context.check_hostname = False
        self.context.verify_mode = ssl.CERT_NONE

    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        return self.context.wrap_socket(s) if self.tls else s

    def url(self, path):
        return ("https" if self.tls else "http") + "://127.0.0.1:%d%s" % (self.port, path)


def login(t):
    req = urllib.request.Request(t.url("/connect/token"), data=b"grant_type=password&username=demo&password=p",
                                 headers={"Authorization": "Basic cXVvcnZlbGN2OjEyM2FiYw==",
                                          "Content-Type": "application/x-www-form-urlencoded"})
    with urllib.request.urlopen(req, context=t.context) as r:
        return json.load(r)["access_token"]


def ordinary(t, token, stop, waits, failures):
    while not stop.is_set():
        start = time.monotonic()
        try:
            req = urllib.request.Request(t.url("/api/settings/branding"), headers={"Authorization": "Bearer " + token})
            with urllib.request.urlopen(req, context=t.context, timeout=60) as r:
                r.read()
            waits.append(time.monotonic() - start)
        except Exception as e:
            waits.append(float("inf"))
            failures.append(str(e))
        time.sleep(0.2)


def bogus_put(t, stop, held):
    head = ("PUT /api/objects/00000000-0000-0000-0000-000000000001/attributes HTTP/1.1\r\nHost: x\r\n"
            "Authorization: Bearer bogus\r\nContent-Type: application/json\r\nContent-Length: 20000\r\n\r\n").encode()
    while not stop.is_set():
        try:
            s = t.connect()
            s.sendall(head + b"[" * 4000)
            s.recv(4096)
            held.append(s)  # kept open
        except Exception:
            time.sleep(0.01)


def slow_post(t, stop, held, length, piece, every):
    head = ("POST /api/objects/search HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: %d\r\n\r\n" % length).encode()
    while not stop.is_set():
        try:
            s = t.connect()
            held.append(s)
            s.sendall(head)
            sent = 0
            while sent < length and not stop.is_set():
                s.sendall(b" " * piece)
                sent += piece
                stop.wait(every)
        except Exception:
            stop.wait(0.05)


def load_process(port, tls, load, clients, stop):
    t = Target(port, tls)
    held = collections.deque(maxlen=8 * clients)  # the sockets kept open, the oldest closed
    work = {"bogus-put": lambda: bogus_put(t, stop, held),
            "burst": lambda: slow_post(t, stop, held, 1000000, 1000, 1.0),
            "trickle": lambda: slow_post(t, stop, held, 100000, 1, 3.0)}[load]
    threads = [threading.Thread(target=work, daemon=True) for _ in range(clients)]
    for th in threads:
        th.start()
    stop.wait()


def run(t, token, load, clients, seconds):
    # the clients in processes of their own, so that the ordinary requests do not wait for them
    stop = multiprocessing.Event()
    processes = [multiprocessing.Process(target=load_process, args=(t.port, t.tls, load, clients // 4, stop))
                 for _ in range(4)]
    for p in processes:
        p.start()
    time.sleep(1.0)
    waits, failures = [], []
    probe_stop = threading.Event()
    probe = threading.Thread(target=ordinary, args=(t, token, probe_stop, waits, failures), daemon=True)
    probe.start()
    time.sleep(seconds)
    probe_stop.set()
    probe.join()
    stop.set()
    for p in processes:
        p.join(timeout=10)
        if p.is_alive():
            p.kill()
    if failures:
        print("  failures:", len(failures), failures[0])
    return waits


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    bindir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    loads = [("bogus-put", 64), ("bogus-put", 300), ("burst", 600), ("trickle", 400)]
    if len(sys.argv) > 3:
        loads = [(l.split(":")[0], int(l.split(":")[1])) for l in sys.argv[3:]]
    for tls in (False, True):
        with tempfile.TemporaryDirectory() as folder:
            proc, port = start(bindir, folder, tls)
            try:
                t = Target(port, tls)
                token = login(t)
                for load, clients in loads:
                    waits = run(t, token, load, clients, seconds)
                    print("%-5s %-9s %4d clients: ordinary GET median %.3f s, largest %.3f s (%d requests)" %
                          ("TLS" if tls else "plain", load, clients, statistics.median(waits), max(waits), len(waits)),
                          flush=True)
                    time.sleep(2)
            finally:
                proc.stdin.close()
                proc.wait(timeout=30)


if __name__ == "__main__":
    main()
