"""A peer of the framing game: speaks the runner's packet protocol to its TCP and UDP
servers case by case, and serves a plain TCP server that its client connects to.

Usage: framing_peer.py TCP_PORT UDP_PORT PLAIN_PORT SILENT_PORT
Prints one line per check and exits 0 only when every check passed."""
import socket
import struct
import sys
import threading
import time

from peer_common import CLIENT_WORDS, GREETING, SERVER_WORDS, check, connect, finish, read_exactly

TAG = 0xDEADC0DE


def frame(payload):
    return struct.pack("<III", TAG, 12, len(payload)) + payload


def plain_server(listener):
    # The game's client connects here: a first message that is not the greeting, then
    # a framed packet, which the game must receive as data.
    conn, _ = listener.accept()
    conn.sendall(b"hello plain")
    time.sleep(0.3)
    conn.sendall(frame(b"from-python"))
    time.sleep(0.3)
    conn.sendall(frame(b"y" * 100000))  # more than the client's receive buffer
    time.sleep(0.5)
    conn.close()


def silent_server(listener):
    # Greets like a server of the game, then never answers the reply.
    conn, _ = listener.accept()
    conn.sendall(GREETING)
    read_exactly(conn, 16)
    time.sleep(8)
    conn.close()


def listen(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    return listener


def main():
    tcp_port, udp_port, plain_port, silent_port = (int(a) for a in sys.argv[1:5])
    silent = threading.Thread(target=silent_server, args=(listen(silent_port),), daemon=True)
    silent.start()
    listener = listen(plain_port)
    plain = threading.Thread(target=plain_server, args=(listener,), daemon=True)
    plain.start()

    # A wrong reply to the greeting: the server closes the connection, no event.
    wrong = connect(tcp_port)
    check(read_exactly(wrong, len(GREETING)) == GREETING, "the server greets")
    wrong.sendall(struct.pack("<IIII", 1, 2, 16, 0))
    wrong.settimeout(5)
    check(wrong.recv(1) == b"", "a wrong reply closes the connection")
    wrong.close()

    s = connect(tcp_port)
    check(read_exactly(s, len(GREETING)) == GREETING, "greeting")
    s.sendall(struct.pack("<IIII", CLIENT_WORDS[0], CLIENT_WORDS[1], 16, 0))
    check(struct.unpack("<III", read_exactly(s, 12)) == (SERVER_WORDS[0], SERVER_WORDS[1], 12), "answer")
    time.sleep(0.2)

    s.sendall(frame(b"one") + frame(b"two"))  # two packets in one write
    time.sleep(0.2)
    split = frame(b"split-packet")
    for a, b in ((0, 5), (5, 14), (14, len(split))):  # the header itself is cut
        s.sendall(split[a:b])
        time.sleep(0.15)
    time.sleep(0.2)
    s.sendall(b"raw bytes")  # no header
    time.sleep(0.2)
    s.sendall(frame(b"") + frame(b"after-empty"))  # an empty payload raises nothing
    time.sleep(0.2)
    s.sendall(frame(bytes(range(256)) * 1000))  # larger than any one read of the server
    time.sleep(0.3)

    # The game answers "ping" with a framed "pong".
    s.sendall(frame(b"ping"))
    s.settimeout(10)
    check(read_exactly(s, 16) == frame(b"pong"), "the game's packet is framed")

    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.sendto(frame(b"udp-framed"), ("127.0.0.1", udp_port))
    time.sleep(0.2)
    u.sendto(b"udp-raw", ("127.0.0.1", udp_port))
    time.sleep(0.2)
    # A datagram whose header promises more than it holds is delivered whole.
    u.sendto(frame(b"cut-short")[:15], ("127.0.0.1", udp_port))
    time.sleep(0.3)

    s.sendall(frame(b"end"))
    s.settimeout(10)
    try:
        check(s.recv(1) == b"", "the game closes when it ends")
    except OSError:
        check(True, "the game closes when it ends")
    plain.join(10)
    finish()


main()
