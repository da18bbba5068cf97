#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Strangers at a network duel's door, for the tests: ENet 1.3's own datagrams, made here, sent
to a host on this machine; nothing is answered. At the end one line says what was sent and
what came back: "sent D datagrams B bytes; received D datagrams B bytes", then the ENet
commands received and how many of each.

    strangers.py PORT once            one CONNECT, never completed; listens LISTEN_S after it
    strangers.py PORT flood SECONDS   CONNECTs, each another connection, RATE a second from
                                      SOURCE_PORTS ports of FLOOD_ADDRESS, for SECONDS; then
                                      listens LISTEN_S
    strangers.py PORT replay FILE     a capture of a guest (udprelay.py --capture), sent again
                                      as it came, from one port; then listens LISTEN_S
"""

import os
import random
import selectors
import socket
import struct
import sys
import time

LISTEN_S = 3             # the host's answers to a connection it gives up on come within this
RATE = 1000              # flood: CONNECTs a second
SOURCE_PORTS = 200       # flood: from this many ports
FLOOD_ADDRESS = "127.0.0.2"  # another address than a real guest's, on the loopback
HOME_ADDRESS = "127.0.0.1"   # a real guest's

# ENet 1.3's protocol (enet/protocol.h): every field big-endian. A datagram is a header (the
# peer id, whose top bits are flags and a session, and the time it was sent) and commands.
PEER_ID_NONE = 0x0FFF          # the peer id of a connection not yet made
HEADER_FLAG_SENT_TIME = 0x8000
HEADER_FLAG_COMPRESSED = 0x4000
COMMAND_MASK = 0x0F
COMMAND_FLAG_ACKNOWLEDGE = 0x80
CONNECT = 2
HEADER = struct.Struct(">HH")  # peer id and flags, sent time
# CONNECT: command, channel, reliable sequence number; outgoing peer id, incoming and outgoing
# session; MTU, window size, channel count, incoming and outgoing bandwidth, throttle
# interval, acceleration and deceleration, connect id, data.
CONNECT_COMMAND = struct.Struct(">BBHHBBIIIIIIIIII")
# Each command by its number: its name, its size before the data it carries, and where in it
# the data's length is (None for a command without data).
COMMANDS = {
    1: ("acknowledge", 8, None), 2: ("connect", 48, None), 3: ("verify_connect", 44, None),
    4: ("disconnect", 8, None), 5: ("ping", 4, None), 6: ("send_reliable", 6, 4),
    7: ("send_unreliable", 8, 6), 8: ("send_fragment", 24, 6), 9: ("send_unsequenced", 8, 6),
    10: ("bandwidth_limit", 12, None), 11: ("throttle_configure", 16, None),
    12: ("send_unreliable_fragment", 24, 6),
}


def connect_datagram(chance):
    """A CONNECT of a new connection, as a client's ENet sends it first."""
    header = HEADER.pack(PEER_ID_NONE | HEADER_FLAG_SENT_TIME, chance.getrandbits(16))
    command = CONNECT_COMMAND.pack(
        CONNECT | COMMAND_FLAG_ACKNOWLEDGE, 0xFF, 1,
        chance.getrandbits(12), 0xFF, 0xFF,
        1392, 65536, 1, 0, 0, 5000, 2, 2, chance.getrandbits(32), 0)
    return header + command


def commands_in(datagram):
    """The names of the commands in a datagram, as far as they can be read."""
    if len(datagram) < 2:
        return ["short"]
    flags = struct.unpack_from(">H", datagram)[0]
    if flags & HEADER_FLAG_COMPRESSED:
        return ["compressed"]
    at = 4 if flags & HEADER_FLAG_SENT_TIME else 2
    names = []
    while at < len(datagram):
        number = datagram[at] & COMMAND_MASK
        name, size, length_at = COMMANDS.get(number, (f"command{number}", len(datagram), None))
        if length_at is not None and at + size <= len(datagram):
            size += struct.unpack_from(">H", datagram, at + length_at)[0]
        names.append(name)
        at += size
    return names


class Tally:
    """The datagrams and bytes sent and received, and the commands received."""

    def __init__(self):
        self.sent = self.sent_bytes = self.received = self.received_bytes = 0
        self.commands = {}

    def send(self, sock, datagram, address):
        sock.sendto(datagram, address)
        self.sent += 1
        self.sent_bytes += len(datagram)

    def receive(self, datagram):
        self.received += 1
        self.received_bytes += len(datagram)
        for name in commands_in(datagram):
            self.commands[name] = self.commands.get(name, 0) + 1

    def line(self):
        commands = "".join(f" {name} {count}" for name, count in sorted(self.commands.items()))
        return (f"sent {self.sent} datagrams {self.sent_bytes} bytes; "
                f"received {self.received} datagrams {self.received_bytes} bytes;{commands}")


def sockets(address, count):
    made = []
    for _ in range(count):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((address, 0))
        sock.setblocking(False)
        made.append(sock)
    return made


def listen(selector, tally, until):
    """Counts what comes back to the sockets until the monotonic clock reads `until`."""
    while (left := until - time.monotonic()) > 0:
        for key, _ in selector.select(left):
            try:
                while True:
                    tally.receive(key.fileobj.recv(65536))
            except BlockingIOError:
                pass


def run(host, plan, socks):
    """Sends what `plan` yields, (seconds from the start, socket, datagram), each at its time,
    counting what comes back meanwhile and for LISTEN_S after the last."""
    tally = Tally()
    selector = selectors.DefaultSelector()
    for sock in socks:
        selector.register(sock, selectors.EVENT_READ)
    start = time.monotonic()
    for at, sock, datagram in plan:
        listen(selector, tally, start + at)
        tally.send(sock, datagram, host)
    listen(selector, tally, time.monotonic() + LISTEN_S)
    print(tally.line(), flush=True)


def flood_plan(socks, seconds, chance):
    for number in range(int(seconds * RATE)):
        yield number / RATE, socks[number % len(socks)], connect_datagram(chance)


def replay_plan(sock, path):
    """A capture's datagrams at their times: records of a length and milliseconds (two 32-bit
    big-endian numbers) and the datagram."""
    with open(path, "rb") as capture:
        data = capture.read()
    at = 0
    while at + 8 <= len(data):
        length, ms = struct.unpack_from(">II", data, at)
        yield ms / 1000, sock, data[at + 8:at + 8 + length]
        at += 8 + length


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ("once", "flood", "replay"):
        sys.exit(__doc__)
    host = (HOME_ADDRESS, int(sys.argv[1]))
    mode = sys.argv[2]
    chance = random.Random(os.getpid())
    if mode == "flood":
        socks = sockets(FLOOD_ADDRESS, SOURCE_PORTS)
        print("flooding", flush=True)
        run(host, flood_plan(socks, float(sys.argv[3]), chance), socks)
    else:
        socks = sockets(HOME_ADDRESS, 1)
        plan = [(0, socks[0], connect_datagram(chance))] if mode == "once" else replay_plan(socks[0], sys.argv[3])
        run(host, plan, socks)


main()
