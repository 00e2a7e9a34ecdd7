"""Hostile peers of the runner's game server (tests/games/network_hostile), then a proper
client that must still be served.

Usage: hostile_peer.py budget PORT   twenty clients each send all but the last byte of a
                                     16 MiB packet, and never finish it
       hostile_peer.py storm PORT    2,000 connections at once, each closed once greeted
Prints one line per check and exits 0 only when every check passed; its last packet ends
the game."""
import resource
import selectors
import socket
import struct
import sys
import threading
import time

from peer_common import CLIENT_WORDS, GREETING, SERVER_WORDS, check, connect, finish, read_exactly

TAG = 0xDEADC0DE
LARGEST = 16 * 1024 * 1024


def frame(payload):
    return struct.pack("<III", TAG, 12, len(payload)) + payload


class Client:
    """A client of the game's server that has passed the handshake."""

    def __init__(self, port, timeout=10):
        self.s = connect(port, timeout=timeout)
        self.ok = read_exactly(self.s, len(GREETING)) == GREETING
        self.s.sendall(struct.pack("<IIII", CLIENT_WORDS[0], CLIENT_WORDS[1], 16, 0))
        self.ok = self.ok and struct.unpack("<III", read_exactly(self.s, 12)) == (SERVER_WORDS[0], SERVER_WORDS[1], 12)

    def packet(self):
        header = read_exactly(self.s, 12)
        if len(header) < 12:
            return None
        return read_exactly(self.s, struct.unpack("<III", header)[2])

    def ask(self, text):
        self.s.sendall(frame(text.encode()))
        answer = self.packet()
        return answer.decode() if answer is not None else None

    def dropped(self):
        """Whether the server closed this connection (it sends nothing otherwise)."""
        self.s.settimeout(1)
        try:
            return self.s.recv(1) == b""
        except socket.timeout:
            return False
        except OSError:
            return True
        finally:
            self.s.settimeout(30)


def budget(port):
    clients = [Client(port, timeout=120) for _ in range(20)]
    check(all(c.ok for c in clients), "twenty handshakes")
    # All but the last byte of the largest packet there is, on every connection at once.
    rest = b"u" * (LARGEST - 1)

    def send(c):
        try:
            c.s.sendall(struct.pack("<III", TAG, 12, LARGEST) + rest)
        except OSError:
            pass  # dropped while it sent

    threads = [threading.Thread(target=send, args=(c,)) for c in clients]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    time.sleep(0.5)
    kept = [c for c in clients if not c.dropped()]
    # Beyond their own 64 KiB, four such packets fit in the 64 MiB all clients may keep.
    check(len(kept) == 4, "four clients kept, sixteen dropped: %d kept" % len(kept))
    # Those kept finish their packets, which arrive whole.
    for c in kept:
        c.s.sendall(b"u")
    check(all(c.packet() == b"got %d" % LARGEST for c in kept), "the packets kept arrive whole")
    after = Client(port)
    check(after.ok and after.ask("echo:after") == "echoed:after", "a proper client is served after them")
    end(after)
    finish()


def end(client):
    """Ends the game, keeping every other connection until it has ended."""
    client.s.sendall(frame(b"end"))
    client.s.settimeout(60)
    try:
        client.s.recv(1)
    except OSError:
        pass


def storm(port):
    # As many as this process may open, up to 2,000.
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard == resource.RLIM_INFINITY:
        hard = 1 << 20
    count = min(2000, hard - 256)
    resource.setrlimit(resource.RLIMIT_NOFILE, (count + 256, hard))
    # The storm begins once the server listens.
    connect(port).close()
    selector = selectors.DefaultSelector()
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        selector.register(s, selectors.EVENT_WRITE)
    # A proper client comes in the middle of the storm.
    proper = {}

    def serve():
        c = Client(port, timeout=30)
        proper["client"] = c
        proper["answer"] = c.ask("echo:proper") if c.ok else None

    client = threading.Thread(target=serve)
    client.start()
    # Each connection counts once the server greets it: then it is closed.
    greeted = failed = 0
    received = {}
    deadline = time.time() + 30
    while greeted + failed < count and time.time() < deadline:
        for key, events in selector.select(timeout=0.5):
            s = key.fileobj
            if events & selectors.EVENT_WRITE:
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    selector.unregister(s)
                    s.close()
                    failed += 1
                else:
                    selector.modify(s, selectors.EVENT_READ)
                continue
            try:
                part = s.recv(len(GREETING))
            except OSError:
                part = b""
            received[s] = received.get(s, b"") + part
            if part and len(received[s]) < len(GREETING):
                continue
            selector.unregister(s)
            s.close()
            if received.pop(s) == GREETING:
                greeted += 1
            else:
                failed += 1
    check(greeted == count, "every connection of the storm was greeted: %d of %d, %d failed" % (greeted, count, failed))
    client.join(60)
    check(proper.get("answer") == "echoed:proper", "the proper client was served during the storm")
    if "client" in proper:
        end(proper["client"])
    finish()


if __name__ == "__main__":
    {"budget": budget, "storm": storm}[sys.argv[1]](int(sys.argv[2]))
