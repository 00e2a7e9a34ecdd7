"""A development environment's side of the debugger link, on 127.0.0.1.

Usage: debugger_peer.py PORT
Prints one line per check and exits 0 only when every check passed; its last command
ends the game."""
import socket
import struct
import sys
import time

from peer_common import CLIENT_WORDS, GREETING, check, connect, finish, read_exactly

TAG = 0xBE11C0DE


class Link:
    def __init__(self, port, receive_buffer=0):
        if receive_buffer:
            # A receive buffer this small, set before connecting, keeps the window small.
            self.s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            self.s.settimeout(10)
            self.s.connect(("127.0.0.1", port))
        else:
            self.s = connect(port)
        check(self.exactly(len(GREETING)) == GREETING, "greeting")
        self.s.sendall(struct.pack("<IIII", CLIENT_WORDS[0], CLIENT_WORDS[1], 16, 0))
        self.exactly(12)

    def exactly(self, n):
        return read_exactly(self.s, n)

    def words(self, n):
        return struct.unpack("<%dI" % n, self.exactly(4 * n))

    def string(self):
        (n,) = self.words(1)
        return self.exactly(n)[:-1].decode()

    def data(self):
        (n,) = self.words(1)
        self.exactly((n + 3) & ~3)

    def command(self, number, word3=0, word4=0):
        self.s.sendall(struct.pack("<11I", TAG, 44, number, word3, word4, 0, 0, 0, 0, 0, 0))

    def silent(self):
        self.s.settimeout(0.3)
        try:
            return self.s.recv(1) == b""
        except socket.timeout:
            return True
        finally:
            self.s.settimeout(10)

    def closed(self):
        self.s.settimeout(10)
        try:
            return self.s.recv(1) == b""
        except OSError:
            return True


def watches(expressions):
    body = b""
    for watch_id, text in expressions:
        t = text.encode() + b"\0"
        body += struct.pack("<II", watch_id, len(t)) + t
    return struct.pack("<5I", TAG, 44, 9, 20 + len(body), len(expressions)) + body


def structure(link, times=1):
    """Asks for the structure `times` times in a row, then reads and checks each answer."""
    for _ in range(times):
        link.command(2)
    for _ in range(times):
        handle = read_structure(link)
    check(link.silent(), "the structure ends where its sections end")
    return handle


def read_structure(link):
    check(link.words(3) == (TAG, 44, 2), "structure header")
    check(link.words(2) == (0x5645525F, 1), "version section")
    check(link.words(1) == (0x434F4445,), "code section")
    (blocks,) = link.words(1)
    names = []
    for _ in range(blocks):
        link.words(1)
        names.append(link.string())
        link.data()
    check(any("obj_probe" in n for n in names), "the code blocks are named: " + ", ".join(names))
    check(link.words(1) == (0x4F424A5F,), "object section")
    (objects,) = link.words(1)
    handle = 0
    for _ in range(objects):
        link.words(6)
        check(link.string() == "obj_probe", "the object's name")
        for _type in range(11):
            (defined,) = link.words(1)
            for _ in range(defined):
                _number, _index, handle = link.words(3)
                link.string()
    check(link.words(1) == (0x53435254,), "script section")
    (scripts,) = link.words(1)
    for _ in range(scripts):
        link.words(2)
        link.string()
    check(link.words(1) == (0x46554E43,), "name section")
    (functions,) = link.words(1)
    function_names = [link.string() for _ in range(functions)]
    check("network_create_socket" in function_names, "the built-in functions are named")
    (variables,) = link.words(1)
    for _ in range(variables):
        link.string()
    (users,) = link.words(1)
    for _ in range(users):
        link.words(1)
        link.string()
    link.words(1)
    (strings,) = link.words(1)
    for _ in range(strings):
        link.words(1)
        link.string()
    return handle


def end_game(link):
    """Checks that the game still answers, then ends it with a watch."""
    link.command(1)
    check(link.words(3) == (TAG, 44, 0), "the game still answers")
    link.s.sendall(watches([(1, "game_end()")]))
    link.words(5)
    link.exactly(1 + 8 + 4)
    check(link.closed(), "the game ends")


def main():
    port = int(sys.argv[1])
    link = Link(port)

    link.command(1)
    check(link.words(3) == (TAG, 44, 0), "a ping while running answers 0")
    check(link.silent(), "and nothing more")

    # A command cut in two arrives whole.
    ping = struct.pack("<11I", TAG, 44, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    link.s.sendall(ping[:10])
    time.sleep(0.2)
    link.s.sendall(ping[10:])
    check(link.words(3) == (TAG, 44, 0), "a ping in two pieces")

    link.s.sendall(b"not a command")
    check(link.silent(), "other bytes are ignored")

    handle = structure(link)
    link.command(8, handle, 1)  # a breakpoint on the first instruction of an event, then none
    link.command(8, handle, 0)
    link.command(8, 0x7FFFFFFF, 1)  # a position that names nothing

    link.command(3)
    link.command(1)
    paused = link.words(4)
    check(paused == (TAG, 44, 1, 0xFFFFFFFF), "a stop, then a ping answers 1 and the state")
    link.command(4)
    link.command(1)
    check(link.words(3) == (TAG, 44, 0), "running again")

    # The environment goes while the game is paused: the game runs again.
    link.command(3)
    link.command(1)
    link.words(4)
    link.s.close()
    link = Link(port)
    link.command(1)
    check(link.words(3) == (TAG, 44, 0), "a lost link leaves the game running")

    link.s.sendall(watches([(7, "1 + 2"), (8, "1 +"), (9, "\"text\"")]))
    header = link.words(5)
    check(header[:3] == (TAG, 44, 9) and header[4] == 3, "the watch answer's header")
    answer = link.exactly(header[3] - 20)
    expected = (struct.pack("<IB", 7, 0) + struct.pack("<d", 3.0) + struct.pack("<IB", 8, 1) + b"Unable to evaluate\0"
                + struct.pack("<IB", 9, 1) + b"text\0")
    check(answer == expected, "three watches, the second not valid")

    # A watch list that claims more than any command holds: the link is dropped.
    link.s.sendall(struct.pack("<5I", TAG, 44, 9, 0x7FFFFFFF, 1000000) + b"\0" * 24)
    check(link.closed(), "an oversized command closes the link")
    # A watch whose text claims more bytes than the command holds answers nothing.
    link = Link(port)
    bad = struct.pack("<5I", TAG, 44, 9, 32, 1) + struct.pack("<II", 1, 5000) + b"game"
    link.s.sendall(bad)
    header = link.words(5)
    check(header[:3] == (TAG, 44, 9) and header[4] == 0, "a string longer than its command gives no watch")

    end_game(link)
    finish()


if __name__ == "__main__":
    main()
