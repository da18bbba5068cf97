# SPDX-License-Identifier: GPL-3.0-or-later
"""A network of a script's own, for the tests and benchmarks of the network duel between two
pages: the script runs again in a network namespace of its own, whose only way out is an
interface that leads nowhere (a TAP device nobody reads), so that nothing it sends leaves the
machine. Chromium offers no address at all for WebRTC on a machine with no route out, even
with --allow-loopback-in-peer-connection: the TAP device is that route.

    held = netns.network_of_its_own()   # first thing in the script's main()
"""

import fcntl
import os
import struct
import subprocess
import sys

NO_NAMESPACE = 77  # the status of a run in a namespace that could not make its network
TUNSETIFF, IFF_TAP, IFF_NO_PI = 0x400454CA, 0x0002, 0x1000
MARK = "VALDRUN_NETNS"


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


def _make_the_network():
    """The loopback up, and a TAP device with an address and the default route."""
    try:
        tap = os.open("/dev/net/tun", os.O_RDWR)
        fcntl.ioctl(tap, TUNSETIFF, struct.pack("16sH", b"nowhere0", IFF_TAP | IFF_NO_PI))
        for command in ("link set lo up", "addr add 10.99.0.1/24 dev nowhere0", "link set nowhere0 up",
                        "route add default dev nowhere0"):
            subprocess.run(["ip", *command.split()], check=True)
    except (OSError, subprocess.CalledProcessError) as error:
        print("no network of the script's own: %s" % error, flush=True)
        sys.exit(NO_NAMESPACE)
    return tap
