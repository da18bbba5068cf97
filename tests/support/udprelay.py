#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A UDP relay on the loopback that holds every datagram for a while, as a long way between two
machines would: the first sender to LISTEN_PORT is the guest, whose datagrams go on to
TARGET_PORT and whose answers come back, each after DELAY_MS.

    udprelay.py LISTEN_PORT TARGET_PORT DELAY_MS [OPTIONS]

    --loss PERCENT      each datagram, either way, is lost with this chance
    --reorder           some datagrams are held REORDER_MS longer, so that the next overtake them
    --seed N            the seed of the losses and the holds: a run with the same seed and the
                        same datagrams loses and holds the same ones
    --outage-for S      every datagram, both ways, is dropped for S seconds: from
    --outage-after S    S seconds after the guest's first datagram, and from each SIGUSR1
    --capture FILE      every datagram from the guest is written to FILE, as it came, each as
                        its length and its milliseconds since the first (two 32-bit big-endian
                        numbers) and its bytes: what a stranger who overheard the guest has

On SIGTERM the relay says on standard error what it relayed and dropped, and ends.
"""

import argparse
import heapq
import itertools
import random
import select
import signal
import socket
import struct
import sys
import time

REORDER_SHARE = 0.1  # of the datagrams kept, with --reorder, held longer
REORDER_MS = 30      # how much longer

RECORD = struct.Struct(">II")  # a capture's record: its length and its milliseconds


def options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("listen_port", type=int)
    parser.add_argument("target_port", type=int)
    parser.add_argument("delay_ms", type=int)
    parser.add_argument("--loss", type=float, default=0.0, metavar="PERCENT")
    parser.add_argument("--reorder", action="store_true")
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--outage-after", type=float, metavar="S")
    parser.add_argument("--outage-for", type=float, default=0.0, metavar="S")
    parser.add_argument("--capture", metavar="FILE")
    return parser.parse_args()


class Link:
    """What happens to a datagram on the way: kept (and when it arrives), or dropped."""

    def __init__(self, args):
        self.delay = args.delay_ms / 1000
        self.loss = args.loss / 100
        self.reorder = args.reorder
        self.random = random.Random(args.seed)
        self.outage_after = args.outage_after
        self.outage_for = args.outage_for
        self.outage = (0.0, 0.0)  # the monotonic clock at its start and at its end
        self.counts = {"relayed": 0, "lost": 0, "dropped in an outage": 0, "held longer": 0}

    def plan_outage(self, start):
        self.outage = (start, start + self.outage_for)

    def guest_began(self, now):
        if self.outage_after is not None:
            self.plan_outage(now + self.outage_after)

    def due(self, now):
        """When a datagram that came now goes on, or None when it is dropped."""
        if self.outage[0] <= now < self.outage[1]:
            self.counts["dropped in an outage"] += 1
            return None
        if self.loss and self.random.random() < self.loss:
            self.counts["lost"] += 1
            return None
        self.counts["relayed"] += 1
        if self.reorder and self.random.random() < REORDER_SHARE:
            self.counts["held longer"] += 1
            return now + self.delay + REORDER_MS / 1000
        return now + self.delay


def main():
    args = options()
    link = Link(args)
    signal.signal(signal.SIGUSR1, lambda *_: link.plan_outage(time.monotonic()))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    capture = open(args.capture, "wb") if args.capture else None
    outside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    outside.bind(("127.0.0.1", args.listen_port))
    inside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    inside.bind(("127.0.0.1", 0))
    target = ("127.0.0.1", args.target_port)
    guest = None
    began = 0.0
    held = []  # (when, order, socket, data, address): sent in the order they are due
    order = itertools.count()
    try:
        while True:
            timeout = max(0, held[0][0] - time.monotonic()) if held else None
            try:
                ready, _, _ = select.select([outside, inside], [], [], timeout)
            except InterruptedError:
                ready = []
            for sock in ready:
                data, address = sock.recvfrom(65536)
                now = time.monotonic()
                if sock is outside:
                    if guest is None:
                        guest, began = address, now
                        link.guest_began(now)
                    if address != guest:
                        continue
                    if capture:
                        capture.write(RECORD.pack(len(data), int((now - began) * 1000)) + data)
                        capture.flush()
                    way = (inside, target)
                elif guest and address == target:
                    way = (outside, guest)
                else:
                    continue
                when = link.due(now)
                if when is not None:
                    heapq.heappush(held, (when, next(order), way[0], data, way[1]))
            while held and held[0][0] <= time.monotonic():
                _, _, sock, data, address = heapq.heappop(held)
                sock.sendto(data, address)
    finally:
        print(", ".join(f"{name} {count}" for name, count in link.counts.items()), file=sys.stderr)


main()
