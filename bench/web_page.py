#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's page measured in headless Chromium, WebGL drawn in software (SwiftShader):

- the first frame: milliseconds from the start of the navigation to the end of the first
  picture, in a browser just started with a new profile (cold) and on a second load in the
  same browser (warm);
- frames a second in a duel of two computer pilots, counted over its first seconds;
- what a player downloads: the page's files and their sizes gzipped (gzip -9).

A benchmark, no test: it prints what it measures and checks nothing.

    bench/web_page.py [--runs N] [--duel-seconds S] [--screenshot PNG] [--chromium-flag FLAG]...

builds the page with tools/web.sh into build-web/ first. --screenshot saves a picture of the
page in a duel (docs/web-page.png in the README); --chromium-flag adds a flag to the test's
(tests/support/chromium.py), such as --disable-gpu for software compositing.
"""

import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import chromium  # noqa: E402

PAGE_DIR = os.path.join(SOURCE, "build-web")
FILES = ("valdrun.html", "valdrun.js", "valdrun.wasm", "valdrun.data")
LOAD_DEADLINE = 120
SETTLE_FRAMES = 30  # frames of the duel left out of the count, while it starts


def gzipped_sizes():
    """Each file's size, plain and gzipped."""
    sizes = {}
    for name in FILES:
        with open(os.path.join(PAGE_DIR, name), "rb") as f:
            content = f.read()
        sizes[name] = (len(content), len(gzip.compress(content, 9)))
    return sizes


def first_frame(page, url):
    page.navigate(url, LOAD_DEADLINE)
    if not page.until("window.framesShown.length > 0", LOAD_DEADLINE):
        raise RuntimeError("no frame in %d s" % LOAD_DEADLINE)
    return page.first_frame_ms()


def duel_frame_rate(page, seconds):
    """Frames a second over the given seconds of a duel of two computer pilots."""
    page.press("o", "p", "p", "Enter")
    page.until_frames(SETTLE_FRAMES)
    start = page.evaluate("[window.framesShown.length, performance.now()]")
    time.sleep(seconds)  # the span measured
    end = page.evaluate("[window.framesShown.length, performance.now()]")
    return (end[0] - start[0]) / ((end[1] - start[1]) / 1000)


def one_run(url, duel_seconds, screenshot):
    browser = chromium.Browser()
    try:
        page = browser.new_page()
        cold = first_frame(page, url)
        warm = first_frame(page, url)
        page.until_frames(SETTLE_FRAMES)
        fps = duel_frame_rate(page, duel_seconds)
        if screenshot:
            page.screenshot(screenshot, "main")
        console = page.console()
    finally:
        browser.close()
    return cold, warm, fps, console


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--duel-seconds", type=float, default=15)
    parser.add_argument("--screenshot")
    parser.add_argument("--chromium-flag", action="append", default=[])
    args = parser.parse_args()
    chromium.FLAGS += args.chromium_flag
    subprocess.run([os.path.join(SOURCE, "tools", "web.sh")], check=True, stdout=subprocess.DEVNULL)

    server = chromium.Server(PAGE_DIR)
    results = []
    try:
        for run in range(args.runs):
            shot = args.screenshot if run == args.runs - 1 else None
            cold, warm, fps, console = one_run(server.url + "valdrun.html", args.duel_seconds, shot)
            results.append((cold, warm, fps))
            print("run %d: first frame %4.0f ms cold, %4.0f ms warm; duel %.1f frames a second; "
                  "%d console lines" % (run + 1, cold, warm, fps, len(console)), flush=True)
    finally:
        server.close()

    for column, name, unit in ((0, "first frame, cold", "ms"), (1, "first frame, warm", "ms"),
                               (2, "duel", "frames a second")):
        values = [r[column] for r in results]
        print("%-18s median %7.1f  min %7.1f  max %7.1f  %s" % (
            name, statistics.median(values), min(values), max(values), unit))
    total = 0
    for name, (size, packed) in gzipped_sizes().items():
        total += packed
        print("%-13s %9d bytes, %8d gzipped" % (name, size, packed))
    print("%-13s %9s        %8d gzipped" % ("in all", "", total))


main()
