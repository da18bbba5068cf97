#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A UDP relay on the loopback that holds every datagram for a while, as a long way between two
machines would: the first sender to LISTEN_PORT is the guest, whose datagrams go on to
TARGET_PORT and whose answers come back, each after DELAY_MS.

    udprelay.py LISTEN_PORT TARGET_PORT DELAY_MS
"""

import heapq
import itertools
import select
import socket
import sys
import time


def main():
    listen_port, target_port, delay_ms = (int(value) for value in sys.argv[1:4])
    delay = delay_ms / 1000
    outside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    outside.bind(("127.0.0.1", listen_port))
    inside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    inside.bind(("127.0.0.1", 0))
    target = ("127.0.0.1", target_port)
    guest = None
    held = []  # (when, order, socket, data, address): sent in the order they are due
    order = itertools.count()
    while True:
        timeout = max(0, held[0][0] - time.monotonic()) if held else None
        ready, _, _ = select.select([outside, inside], [], [], timeout)
        for sock in ready:
            data, address = sock.recvfrom(65536)
            if sock is outside:
                guest = guest or address
                if address == guest:
                    heapq.heappush(held, (time.monotonic() + delay, next(order), inside, data, target))
            elif guest and address == target:
                heapq.heappush(held, (time.monotonic() + delay, next(order), outside, data, guest))
        while held and held[0][0] <= time.monotonic():
            _, _, sock, data, address = heapq.heappop(held)
            sock.sendto(data, address)


main()
