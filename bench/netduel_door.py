#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how long a real guest takes to join a waiting desktop host, off screen on this
machine, with nobody else at the host's door and while strangers flood it with ENet's own
CONNECTs (tests/platform/desktop/strangers.py: 1,000 a second from 200 ports of 127.0.0.2).
The time runs from the guest's word that it joins (its game started) until the host says that
the other player has joined;
the guest joins with the host's code from 127.0.0.1. Also the bytes the host sent the flood
against the bytes it received. Run by hand on a quiet machine, as docs/performance.md shows;
it is no test:

    bench/netduel_door.py [--build build] [--runs 5]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import netduel

STRANGERS = os.path.join(netduel.SOURCE, "tests", "platform", "desktop", "strangers.py")
JOINED = "The other player has joined: the network duel begins"
FLOOD_SECONDS = 10  # longer than a join under it


def join_time(build, work, run, flood):
    """Seconds from a guest's start to the host's word that it has joined; the flood's line."""
    port = netduel.free_port()
    host = netduel.start(build, os.path.join(work, "host-%d" % run), {"VALDRUN_HOST": str(port)})
    netduel.wait_line(host, "Waiting for the other player on port %d" % port)
    code = re.search(r"/(\w+)$", host.stderr.readline().strip()).group(1)
    strangers = None
    if flood:
        strangers = subprocess.Popen([sys.executable, STRANGERS, str(port), "flood", str(FLOOD_SECONDS)],
                                     stdout=subprocess.PIPE, text=True)
        strangers.stdout.readline()  # the flood under way
    guest = netduel.start(build, os.path.join(work, "guest-%d" % run),
                          {"VALDRUN_JOIN": "127.0.0.1:%d/%s" % (port, code)})
    netduel.wait_line(guest, "Joining the network duel at 127.0.0.1:%d" % port)
    start = time.monotonic()
    netduel.wait_line(host, JOINED)
    took = time.monotonic() - start
    said = ""
    if strangers:
        said = [line for line in strangers.communicate()[0].splitlines() if line.startswith("sent")]
        said = said[0] if said else "nothing said"
    for game in (host, guest):
        game.terminate()
        game.wait()
    return took, said


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(netduel.SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        for flood in (False, True):
            times = []
            for run in range(args.runs):
                took, said = join_time(args.build, os.path.join(work, str(flood)), run, flood)
                times.append(took)
                if said:
                    print("  flood: " + said)
            print("%s: a guest joins in %.2f s median (%.2f-%.2f) over %d runs" % (
                "under the flood" if flood else "alone", statistics.median(times), min(times), max(times),
                args.runs))


if __name__ == "__main__":
    main()
