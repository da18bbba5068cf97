#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's server (tools/web/serve.py) measured on this machine's loopback, the server in a
process of its own on a small page folder, trusting 127.0.0.1 as its proxy so that each room
can be made for a client of its own (an address in X-Forwarded-For):

- rooms made a second, over HTTP (CONCURRENT kept-alive connections asking at once) and in the
  rooms alone (relay.Rooms.make in this process);
- memory of an empty room (one seat; two seats) and of a full one (both seats' messages
  waiting, QUEUE of MAX_MESSAGE bytes each), with tracemalloc in this process, and the
  server's resident memory grown by MAX_ROOMS empty rooms;
- connections held: HELD idle connections opened from HELD / CONNECTIONS loopback addresses,
  how many the server holds a second later, its resident memory grown by them, and when its
  timer has closed them all;
- requests a second for the page (GET valdrun.html, CONCURRENT kept-alive connections) with
  none and with IDLE idle connections open.

A benchmark, no test: it prints what it measures and checks nothing. The clients run in this
process on the same cores as the server, so the rates are the pair's, not the server's alone.

    bench/web_server.py [--seconds S]
"""

import argparse
import asyncio
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import tracemalloc

import aiohttp

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tools", "web"))
import relay  # noqa: E402
import serve  # noqa: E402

CONCURRENT = 8      # connections asking at once
HELD = 2000         # idle connections to hold
IDLE = 300          # idle connections open while the page is asked for
COUNTED_ROOMS = 1000  # rooms whose memory is measured together
PAGE = b"<!doctype html><title>Valdrun</title><script>window.started = true;</script>" + b" " * 1000


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1))


def client(number):
    """A loopback address of its own for the client number, beside 127.0.0.1."""
    return "127.0.%d.%d" % (1 + number // 250, 1 + number % 250)


class Server:
    """serve.py in a process of its own on a folder holding a small page."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="valdrun-bench-")
        with open(os.path.join(self.folder, serve.PAGE), "wb") as out:
            out.write(PAGE)
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(SOURCE, "tools", "web", "serve.py"), self.folder, "--port", "0",
             "--trusted-proxy", "127.0.0.1"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        self.port = int(re.search(r":(\d+)/", line).group(1))
        self.url = "http://127.0.0.1:%d/" % self.port

    def resident_kb(self):
        return resident_kb(self.process.pid)

    def close(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


async def asking(server, count, request):
    """Requests a second: count requests made by request(session, n), CONCURRENT at once."""
    numbers = iter(range(count))
    connector = aiohttp.TCPConnector(limit=CONCURRENT)
    async with aiohttp.ClientSession(server.url, connector=connector) as session:
        async def one_connection():
            for number in numbers:
                await request(session, number)

        start = time.monotonic()
        await asyncio.gather(*(one_connection() for _ in range(CONCURRENT)))
        return count / (time.monotonic() - start)


async def make_room(session, number):
    forwarded = "10.%d.%d.%d" % (number >> 16 & 255, number >> 8 & 255, number & 255)
    async with session.post("/duel/rooms", headers={"X-Forwarded-For": forwarded}) as answer:
        assert answer.status == 201, answer.status


async def get_page(session, _):
    async with session.get("/" + serve.PAGE) as answer:
        await answer.read()
        assert answer.status == 200, answer.status


def rooms_in_process(count):
    rooms = relay.Rooms()
    start = time.monotonic()
    for _ in range(count):
        rooms.make()
    return count / (time.monotonic() - start)


def room_memory():
    """Bytes of an empty room (one seat, two seats) and of a full one."""
    def traced(count, fill):
        rooms = relay.Rooms()
        tracemalloc.start()
        before = tracemalloc.get_traced_memory()[0]
        for _ in range(count):
            fill(rooms)
        grown = tracemalloc.get_traced_memory()[0] - before
        tracemalloc.stop()
        return grown / count

    def full(rooms):
        code, host = rooms.make()
        guest = rooms.join(code)
        for _ in range(relay.QUEUE):  # each message its own bytes, as each request's body is
            rooms.send(code, host, b"x" * relay.MAX_MESSAGE)
            rooms.send(code, guest, b"x" * relay.MAX_MESSAGE)

    return (traced(COUNTED_ROOMS, lambda rooms: rooms.make()),
            traced(COUNTED_ROOMS, lambda rooms: rooms.join(rooms.make()[0])),
            traced(100, full))


def open_idle(server, count):
    return [socket.create_connection(("127.0.0.1", server.port), 60,
                                     source_address=(client(number // serve.CONNECTIONS), 0))
            for number in range(count)]


def still_open(sockets):
    """How many of the sockets the server has not closed (a closed one reads its end)."""
    open_ = 0
    for sock in sockets:
        sock.setblocking(False)
        try:
            open_ += sock.recv(1) != b""
        except BlockingIOError:
            open_ += 1
        except OSError:
            pass
    return open_


def held(server, count):
    """Of count idle connections: how many the server holds a second after the last opened,
    kB of its memory each, and seconds until its timer has closed them all."""
    before = server.resident_kb()
    opened = time.monotonic()
    sockets = open_idle(server, count)
    time.sleep(1)  # a benchmark's pause: what the server holds a while after
    holding = still_open(sockets)
    per_connection = (server.resident_kb() - before) / count
    while still_open(sockets) and time.monotonic() - opened < 60:
        time.sleep(0.1)
    closed_after = time.monotonic() - opened
    for sock in sockets:
        sock.close()
    return holding, per_connection, closed_after


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=3, help="about how long each rate is measured")
    args = parser.parse_args()

    empty, joined, full = room_memory()
    print("memory of a room: empty, one seat %.0f bytes; two seats %.0f bytes; full %.0f bytes"
          % (empty, joined, full), flush=True)
    print("rooms made a second in the rooms alone: %.0f" % rooms_in_process(relay.MAX_ROOMS), flush=True)

    server = Server()
    try:
        rate = asyncio.run(asking(server, 500, get_page))  # also warms the server up
        count = int(rate * args.seconds)
        print("the page a second, no idle connection: %.0f" % asyncio.run(asking(server, count, get_page)))
        idle = open_idle(server, IDLE)
        print("the page a second, %d idle connections open: %.0f (%d of them still open after)"
              % (IDLE, asyncio.run(asking(server, count, get_page)), still_open(idle)), flush=True)
        for sock in idle:
            sock.close()

        before = server.resident_kb()
        rate = asyncio.run(asking(server, relay.MAX_ROOMS, make_room))
        print("rooms made a second over HTTP: %.0f; the server's memory grew %.0f bytes a room"
              % (rate, (server.resident_kb() - before) * 1024 / relay.MAX_ROOMS), flush=True)
        holding, per_connection, closed_after = held(server, HELD)
        print("connections held: %d of %d a second after, %.1f kB of memory each; all closed after %.1f s"
              % (holding, HELD, per_connection, closed_after), flush=True)
    finally:
        server.close()


if __name__ == "__main__":
    main()
