"""What the test peers share: the handshake's values, the check log, connecting with
retries while the runner starts, and reading exactly n bytes."""
import socket
import sys
import time

GREETING = b"runner:connect-v1\0"
CLIENT_WORDS = (0x72756E43, 0x0000C11E)
SERVER_WORDS = (0x72756E53, 0x00005E7E)

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def finish():
    sys.exit(1 if failures else 0)


def connect(port, deadline=30.0, timeout=10):
    end = time.time() + deadline
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=timeout)
        except OSError:
            if time.time() > end:
                raise
            time.sleep(0.1)


def read_exactly(s, n):
    data = b""
    while len(data) < n:
        part = s.recv(n - len(data))
        if not part:
            break
        data += part
    return data
