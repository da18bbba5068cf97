# SPDX-License-Identifier: GPL-3.0-or-later
"""A network of a script's own, for the tests and benchmarks of the network duel between two
pages: the script runs again in a network namespace of its own, whose only way out is an
interface that leads nowhere (a TAP device nobody reads), so that nothing it sends leaves the
machine. Chromium offers no address at all for WebRTC on a machine with no route out, even
with --allow-loopback-in-peer-connection: the TAP device is that route.

    held = netns.network_of_its_own()   # first thing in the script's main()
    far = netns.FarMachine(held, 0.05)  # then, in it: another "machine", 50 ms each way
    subprocess.Popen(far.prefix + ["chromium", ...])
    far.close()

There, this machine is NEAR (10.99.0.1) and a FarMachine FAR (10.99.0.2): a namespace of its
own, joined to this one by a wire of the script's own that holds every frame for the delay
given each way.
"""

import fcntl
import heapq
import os
import select
import struct
import subprocess
import sys
import threading
import time

NO_NAMESPACE = 77  # the status of a run in a namespace that could not make its network
TUNSETIFF, IFF_TAP, IFF_NO_PI = 0x400454CA, 0x0002, 0x1000
MARK = "VALDRUN_NETNS"
NEAR, FAR = "10.99.0.1", "10.99.0.2"


def network_of_its_own():
    """Outside the namespace: runs the script again inside one and exits with its status, or
    returns None where the system lets it make none (the script then runs as it is). Inside:
    makes the network and returns the TAP device's file, to be held open for the script's life
    (it is the device's carrier)."""
    if os.environ.get(MARK) == "1":
        return _make_the_network()
    if subprocess.run(["unshare", "-n", "true"], stderr=subprocess.DEVNULL).returncode == 0:
        status = subprocess.run(["unshare", "-n", "--", sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]],
                                env=dict(os.environ, **{MARK: "1"})).returncode
        if status != NO_NAMESPACE:
            sys.exit(status)
    print("no network namespace here: the pages offer each other this machine's addresses alone", flush=True)
    return None


def _tap(name):
    tap = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tap, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TAP | IFF_NO_PI))
    return tap


def _make_the_network():
    """The loopback up, and a TAP device with an address and the default route."""
    try:
        tap = _tap("nowhere0")
        for command in ("link set lo up", "addr add %s/24 dev nowhere0" % NEAR, "link set nowhere0 up",
                        "route add default dev nowhere0"):
            subprocess.run(["ip", *command.split()], check=True)
    except (OSError, subprocess.CalledProcessError) as error:
        print("no network of the script's own: %s" % error, flush=True)
        sys.exit(NO_NAMESPACE)
    return tap


class FarMachine:
    """Another network namespace, FAR, joined to this one's TAP device (held, from
    network_of_its_own) by a wire that delays every frame by delay seconds each way. prefix
    runs a command there."""

    def __init__(self, held, delay):
        self.near = held
        self.far = _tap("far0")
        self.placeholder = subprocess.Popen(["unshare", "-n", "sleep", "infinity"])
        self.prefix = ["nsenter", "-t", str(self.placeholder.pid), "-n"]
        # The device goes to the far namespace once unshare has made it: sleep runs there.
        end = time.monotonic() + 60
        while os.readlink("/proc/%d/ns/net" % self.placeholder.pid) == os.readlink("/proc/self/ns/net"):
            if time.monotonic() > end:
                raise RuntimeError("no far namespace")
            time.sleep(0.01)
        subprocess.run(["ip", "link", "set", "far0", "netns", str(self.placeholder.pid)], check=True)
        for command in ("link set lo up", "addr add %s/24 dev far0" % FAR, "link set far0 up",
                        "route add default dev far0"):
            subprocess.run(self.prefix + ["ip", *command.split()], check=True)
        self.delay = delay
        self.closed = False
        threading.Thread(target=self._carry, daemon=True).start()

    def _carry(self):
        waiting = []  # (when, order, to, frame)
        order = 0
        while not self.closed:
            timeout = max(0.0, waiting[0][0] - time.monotonic()) if waiting else 0.5
            try:
                ready = select.select([self.near, self.far], [], [], timeout)[0]
                frames = [(tap, os.read(tap, 65536)) for tap in ready]
            except OSError:
                return  # the far namespace has gone with its device
            for tap, frame in frames:
                order += 1
                heapq.heappush(waiting, (time.monotonic() + self.delay, order,
                                         self.far if tap == self.near else self.near, frame))
            while waiting and waiting[0][0] <= time.monotonic():
                _, _, to, frame = heapq.heappop(waiting)
                try:
                    os.write(to, frame)
                except OSError:
                    pass  # a device that is down takes nothing

    def close(self):
        self.closed = True
        self.placeholder.kill()
        self.placeholder.wait()
