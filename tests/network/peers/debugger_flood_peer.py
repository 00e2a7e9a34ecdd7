"""Development environments that do not read: one asks for the game's structure three
thousand times and never reads an answer, and must be dropped without holding the game;
then one that reads late, through a small receive buffer, must get all its answers whole.

Usage: debugger_flood_peer.py PORT
Prints one line per check and exits 0 only when every check passed; its last command
ends the game."""
import struct
import sys
import time

from debugger_peer import TAG, Link, end_game, read_structure
from peer_common import check, finish


def main():
    port = int(sys.argv[1])
    flood = Link(port)
    flood.s.sendall(struct.pack("<11I", TAG, 44, 2, 0, 0, 0, 0, 0, 0, 0, 0) * 3000)
    # Once the runner has dropped the link, a send to it fails.
    ping = struct.pack("<11I", TAG, 44, 1, 0, 0, 0, 0, 0, 0, 0, 0)
    dropped = False
    deadline = time.time() + 60
    while not dropped and time.time() < deadline:
        try:
            flood.s.send(ping)
            time.sleep(0.05)
        except OSError:
            dropped = True
    check(dropped, "the link that does not read is dropped")

    # Two hundred answers, far more than the connection holds, wait while this link sleeps.
    slow = Link(port, receive_buffer=4096)
    for _ in range(200):
        slow.command(2)
    time.sleep(1)
    for _ in range(200):
        read_structure(slow)
    check(slow.silent(), "two hundred whole answers, in order, and nothing more")
    end_game(slow)
    finish()


main()
