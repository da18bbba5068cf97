#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A network duel between two pages measured in headless Chromium (two windows of one browser,
WebGL drawn in software), in a network namespace of the script's own where the system lets it
make one (tests/support/netns.py), while two computer pilots duel:

- the bytes a second each page sends: the lockstep's messages over the data channel, and all
  the connection sends for them (SCTP, DTLS and UDP around them, and their acknowledgements);
- the frames a second each page draws, the host's and the guest's;
- the round trip the connection measures.

A benchmark, no test: it prints what it measures and checks nothing.

    bench/web_duel.py [--runs N] [--seconds S]

builds the page with tools/web.sh into build-web/ first.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import chromium  # noqa: E402
import netns  # noqa: E402

PAGE_DIR = os.path.join(SOURCE, "build-web", "page")
FLAGS = ["--allow-loopback-in-peer-connection", "--disable-features=WebRtcHideLocalIpsWithMdns"]
DEADLINE = 60

# What a page's connection has counted so far.
STATS = """(async () => {
    const counted = {time: performance.timeOrigin + performance.now(), frames: window.framesShown.length};
    (await valdrunPage.run.duel.peer.getStats()).forEach((report) => {
        if (report.type === 'data-channel')
            counted.channel = report.bytesSent;
        if (report.type === 'transport')
            counted.connection = report.bytesSent;
        if (report.type === 'candidate-pair' && report.nominated)
            counted.rtt = report.currentRoundTripTime;
    });
    return counted;
})()"""


def ready(page):
    return page.until("window.framesShown.length > 0 && document.getElementById('on-its-way').hidden", DEADLINE)


def one_run(browser, server, seconds):
    host = browser.new_page()
    host.navigate(server.url + "valdrun.html?guard=off")
    ready(host)
    host.evaluate("document.getElementById('friend-about').click()")
    host.until("document.getElementById('duel-link').value.includes('#join=')", DEADLINE)
    link = host.evaluate("document.getElementById('duel-link').value")
    guest = browser.new_page()
    guest.navigate(link.replace("#", "?guard=off#"))
    ready(guest)
    joined = "valdrunPage.run.duel.opened"
    if not (host.until(joined, DEADLINE) and guest.until(joined, DEADLINE)):
        raise RuntimeError("the pages did not meet")
    # Each player gives their own ship to the computer pilot: the host's o, the guest's p p.
    host.press("o")
    time.sleep(1)  # the host's o played on both before the guest's Enter
    guest.press("p", "p", "Enter")
    time.sleep(2)  # the duel under way
    before = [page.evaluate(STATS) for page in (host, guest)]
    time.sleep(seconds)
    after = [page.evaluate(STATS) for page in (host, guest)]
    results = {}
    for name, start, end in zip(("host", "guest"), before, after):
        span = (end["time"] - start["time"]) / 1000
        results[name] = ((end["channel"] - start["channel"]) / span, (end["connection"] - start["connection"]) / span,
                         (end["frames"] - start["frames"]) / span, end.get("rtt") or 0)
    host.close()
    guest.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    held = netns.network_of_its_own()  # noqa: F841
    subprocess.run([os.path.join(SOURCE, "tools", "web.sh")], check=True, stdout=subprocess.DEVNULL)
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser(FLAGS)
    runs = []
    try:
        for run in range(args.runs):
            results = one_run(browser, server, args.seconds)
            runs.append(results)
            print("run %d: %s" % (run + 1, "; ".join(
                "%s sends %.0f B/s of messages, %.0f B/s in all, draws %.1f frames a second, round trip %.1f ms"
                % (name, channel, connection, frames, rtt * 1000)
                for name, (channel, connection, frames, rtt) in results.items())), flush=True)
    finally:
        browser.close()
        server.close()
    for name in ("host", "guest"):
        medians = [statistics.median(run[name][index] for run in runs) for index in range(4)]
        print("median, %s: messages %.0f B/s, all %.0f B/s, %.1f frames a second, round trip %.1f ms"
              % (name, medians[0], medians[1], medians[2], medians[3] * 1000))


if __name__ == "__main__":
    main()
