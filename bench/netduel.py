#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures a network duel between two games on this machine, through a relay on the loopback
that holds every datagram for half the round trip each way and reads the duel's messages out
of ENet's packets as they pass:

- the delay the host's player feels, added to a game at one keyboard: from the moment a frame
  takes the host's keys (the frame's definition, read off the packet: the time of sending
  less the milliseconds of the frames defined after it) until the guest's keys for that frame
  are back at the host, which then plays it;
- the delay the guest's player feels: the guest's keys go into the next frame that comes, so
  the wait for the host's next packet;
- the UDP payload bytes a second each way, ENet's headers and acknowledgements included;
- the processor time of each game a second and a frame, against a game alone.

Both games run off screen (SDL_VIDEODRIVER=offscreen) in the menu, where frames flow as in a
duel. Run by hand on a quiet machine, as docs/performance.md shows; it is no test:

    bench/netduel.py [--build build] [--seconds 20] [--round-trips 0,50,100]
"""

import argparse
import os
import select
import shutil
import socket
import statistics
import struct
import subprocess
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FRAMES, INPUTS = 4, 5
# ENet 1.3's commands: the size of each, its 4-byte header included, without its data.
COMMAND_SIZES = {1: 8, 2: 48, 3: 44, 4: 8, 5: 4, 6: 6, 7: 8, 8: 24, 9: 8, 10: 12, 11: 16, 12: 24}
SEND_RELIABLE = 6


def messages(datagram):
    """The duel's messages in one ENet datagram: (type, first frame, [ms of each frame])."""
    found = []
    (peer,) = struct.unpack_from(">H", datagram, 0)
    at = 4 if peer & 0x8000 else 2  # the sent time follows when flagged
    while at + 4 <= len(datagram):
        command = datagram[at] & 0x0F
        if command not in COMMAND_SIZES:
            break
        if command == SEND_RELIABLE:
            (length,) = struct.unpack_from(">H", datagram, at + 4)
            data = datagram[at + 6:at + 6 + length]
            if data and data[0] in (FRAMES, INPUTS):
                first, count = struct.unpack_from("<IH", data, 1)
                ms, pos = [], 7
                for _ in range(count):
                    frame_ms, keys = struct.unpack_from("<HB", data, pos)
                    ms.append(frame_ms)
                    pos += 3 + 2 * keys
                found.append((data[0], first, ms))
            at += 6 + length
        elif command in (7, 9):
            (length,) = struct.unpack_from(">H", datagram, at + 6)
            at += 8 + length
        elif command in (8, 12):
            (length,) = struct.unpack_from(">H", datagram, at + 6)
            at += 24 + length
        else:
            at += COMMAND_SIZES[command]
    return found


class Relay:
    """Between the guest (the first to send to `port`) and the host on `target`."""

    def __init__(self, target, one_way_ms):
        self.outside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.outside.bind(("127.0.0.1", 0))
        self.port = self.outside.getsockname()[1]
        self.inside = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.inside.bind(("127.0.0.1", 0))
        self.target = ("127.0.0.1", target)
        self.delay = one_way_ms / 1000
        self.guest = None
        self.held = []
        self.bytes = {"to host": 0, "to guest": 0}
        self.defined = {}   # frame: when the host defined it
        self.answered = {}  # frame: when the guest's keys for it reach the host
        self.sends = []     # when each FRAMES packet left the host

    def run(self, until):
        while time.monotonic() < until:
            timeout = max(0, min(self.held[0][0] if self.held else until, until) - time.monotonic())
            ready, _, _ = select.select([self.outside, self.inside], [], [], timeout)
            now = time.monotonic()
            for sock in ready:
                data, address = sock.recvfrom(65536)
                if sock is self.outside:
                    self.guest = self.guest or address
                    if address != self.guest:
                        continue
                    self.bytes["to host"] += len(data)
                    for kind, first, ms in messages(data):
                        if kind == INPUTS:
                            for n in range(len(ms)):
                                self.answered[first + n] = now + self.delay
                    self.held.append((now + self.delay, self.inside, data, self.target))
                elif self.guest and address == self.target:
                    self.bytes["to guest"] += len(data)
                    for kind, first, ms in messages(data):
                        if kind == FRAMES:
                            self.sends.append(now)
                            later = 0
                            for n in reversed(range(len(ms))):
                                self.defined[first + n] = now - later / 1000
                                later += ms[n]
                    self.held.append((now + self.delay, self.outside, data, self.guest))
            self.held.sort(key=lambda item: item[0])
            while self.held and self.held[0][0] <= time.monotonic():
                _, sock, data, address = self.held.pop(0)
                sock.sendto(data, address)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start(build, folder, env):
    shutil.copytree(os.path.join(SOURCE, "data"), folder)
    return subprocess.Popen([os.path.join(build, "valdrun")], cwd=folder, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, SDL_VIDEODRIVER="offscreen", **env))


def wait_line(game, line):
    while True:
        text = game.stderr.readline()
        if not text:
            raise SystemExit("the game ended before saying: " + line)
        if text.strip() == line:
            return


def free_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def one_duel(build, round_trip, seconds, work):
    port = free_port()
    relay = Relay(port, round_trip / 2)
    host = start(build, os.path.join(work, "host-%d" % round_trip), {"VALDRUN_HOST": str(port)})
    wait_line(host, "Waiting for the other player on port %d" % port)
    guest = start(build, os.path.join(work, "guest-%d" % round_trip),
                  {"VALDRUN_JOIN": "127.0.0.1:%d" % relay.port})
    relay.run(time.monotonic() + 10)  # the handshake, and the first frames
    relay.bytes = {"to host": 0, "to guest": 0}
    relay.defined, relay.answered, relay.sends = {}, {}, []
    cpu = {game: cpu_seconds(game.pid) for game in (host, guest)}
    relay.run(time.monotonic() + seconds)
    cpu = {game: (cpu_seconds(game.pid) - cpu[game]) / seconds for game in (host, guest)}
    for game in (host, guest):
        game.terminate()
        game.wait()
    waits = [relay.answered[f] - relay.defined[f] for f in relay.defined if f in relay.answered]
    gaps = [b - a for a, b in zip(relay.sends, relay.sends[1:])]
    frames = len(relay.defined) / seconds
    return {
        "host's delay": 1000 * statistics.median(waits),
        "host's delay p95": 1000 * statistics.quantiles(waits, n=20)[-1],
        # A key at a random moment waits, on average, E[gap^2] / (2 E[gap]) for the next packet.
        "guest's delay": 1000 * sum(g * g for g in gaps) / (2 * sum(gaps)),
        "bytes to host": relay.bytes["to host"] / seconds,
        "bytes to guest": relay.bytes["to guest"] / seconds,
        "frames a second": frames,
        "host cpu a frame": 1e6 * cpu[host] / frames,
        "guest cpu a frame": 1e6 * cpu[guest] / frames,
        "host cpu a second": cpu[host],
        "guest cpu a second": cpu[guest],
    }


def alone(build, seconds, work):
    game = start(build, os.path.join(work, "alone"), {})
    time.sleep(3)
    before = cpu_seconds(game.pid)
    time.sleep(seconds)
    used = (cpu_seconds(game.pid) - before) / seconds
    game.terminate()
    game.wait()
    return used


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--round-trips", default="0,50,100")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        print("a game alone: %.2f s of processor a second" % alone(args.build, args.seconds, work))
        for round_trip in (int(value) for value in args.round_trips.split(",")):
            result = one_duel(args.build, round_trip, args.seconds, work)
            print("round trip %3d ms: " % round_trip + ", ".join(
                "%s %.1f" % (name, value) for name, value in result.items()), flush=True)



if __name__ == "__main__":
    main()
