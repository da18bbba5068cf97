#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's page measured in headless Chromium, WebGL drawn in software (SwiftShader), in a
browser that is already running (it has shown a page before) with its cache emptied before
each load:

- the start on "fast 3G" (1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip): when the page
  first paints (its name and progress bar) and when the game's first picture has been drawn,
  both from the start of the navigation; on the browser's first visit to the page's site,
  which starts a process for the site, and once the site's process runs (another page of the
  site shown before, nothing of the game's kept);
- the same first picture with the network as fast as this machine's loopback;
- a duel of two computer pilots in a 1280 by 720 and a 1920 by 1080 window: frames a second
  (the median of one-second spans), the 95th percentile of the frames' intervals, and the
  size the frame-rate guard chose to draw at;
- on an emulated tablet in a duel, how many frames the page draws between a finger on a
  steering pad, or a key, and the game's having the key: the touch path adds no frame;
- a shot's sound in a duel: the AudioContext's latencies, the page's own measure of each
  shot's delay from its frame to the output, and where a tap on the master bus first hears
  it against the moment the page started it, on the sound's clock;
- what a player downloads: each file of the page's folder, as served gzipped, what the menu
  needs before its first picture (no sound among it), and the sounds' package.

A benchmark, no test: it prints what it measures and checks nothing.

    bench/web_page.py [--runs N] [--duel-seconds S] [--screenshot PNG] [--chromium-flag FLAG]...

builds the page with tools/web.sh into build-web/ first. --screenshot saves a picture of the
page in a duel (docs/web-page.png in the README); --chromium-flag adds a flag to the test's
(tests/support/chromium.py).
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
import pagefolder  # noqa: E402

PAGE_DIR = os.path.join(SOURCE, "build-web", "page")
LOAD_DEADLINE = 120
SETTLE_FRAMES = 120  # frames of the duel left out of the count, while it starts and the guard settles
FAST_3G = (150, 1_600_000 / 8, 750_000 / 8)  # round trip (ms), down and up (bytes a second)
WINDOWS = ((1280, 720), (1920, 1080))


def served_size(name):
    """The bytes a browser that takes gzip gets for a file of the page's folder."""
    path = os.path.join(PAGE_DIR, name)
    return os.path.getsize(path + ".gz" if os.path.exists(path + ".gz") else path)


def start(page, url, network, site_shown=False):
    """(first paint, first picture) in ms from the start of the navigation; with site_shown,
    another page of the site is shown first."""
    if site_shown:
        page.navigate(url.replace("valdrun.html", "another.html"), LOAD_DEADLINE)
    page.send("Network.enable")
    page.send("Network.setBypassServiceWorker", {"bypass": True})
    page.send("Network.clearBrowserCache")
    page.throttle(*network)
    page.navigate(url, LOAD_DEADLINE)
    if not page.until("window.framesShown.length > 0", LOAD_DEADLINE):
        raise RuntimeError("no picture in %d s" % LOAD_DEADLINE)
    paint = page.evaluate("performance.getEntriesByType('paint').map((e) => e.startTime)[0]")
    frame = page.first_frame_ms()
    page.throttle(0, -1, -1)
    return paint, frame


def duel(page, url, window, seconds):
    """(frames a second, 95th percentile of the intervals in ms, drawing size) of a duel."""
    width, height = window
    page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                     "deviceScaleFactor": 1, "mobile": False})
    page.navigate(url, LOAD_DEADLINE)
    page.until("window.framesShown.length > 0", LOAD_DEADLINE)
    page.until("document.getElementById('on-its-way').hidden", LOAD_DEADLINE)
    page.press("o", "p", "p", "Enter")
    page.until_frames(SETTLE_FRAMES, LOAD_DEADLINE)
    first = page.frames()
    time.sleep(seconds)  # the span measured
    shown = page.evaluate("window.framesShown.slice(%d)" % first)
    intervals = [b - a for a, b in zip(shown, shown[1:])]
    spans = []
    start_at = shown[0]
    count = 0
    for at in shown[1:]:
        count += 1
        if at - start_at >= 1000:
            spans.append(count * 1000 / (at - start_at))
            start_at, count = at, 0
    size = page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    page.send("Emulation.clearDeviceMetricsOverride")
    return statistics.median(spans), statistics.quantiles(intervals, n=20)[18], "%dx%d" % tuple(size)


# The frame count at each input event, and when the page hands the game a key.
INPUT_TIMES = """
window.inputs = [];
window.addEventListener('pointerdown', () => window.inputs.push(['input', window.framesShown.length]), true);
window.addEventListener('keydown', () => window.inputs.push(['input', window.framesShown.length]), true);
const deliver = valdrunPage.keys.deliver;
valdrunPage.keys.deliver = (keyCode, location, down) => {
    if (down)
        window.inputs.push(['game', window.framesShown.length]);
    deliver(keyCode, location, down);
};
"""
TRIALS = 5


def input_frames(browser, url):
    """Frames from a touch on a steering pad, and from a key, to the game's having the key."""
    page = browser.new_page()
    page.send("Emulation.setDeviceMetricsOverride", {"width": 1024, "height": 768, "deviceScaleFactor": 1,
                                                     "mobile": True})
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    page.navigate(url, LOAD_DEADLINE)
    page.until("document.getElementById('on-its-way').hidden", LOAD_DEADLINE)
    page.evaluate(INPUT_TIMES)
    page.press("Enter")
    page.until_frames(30)
    box = page.evaluate("(() => { const r = document.querySelector('[aria-label=\"left ship steering\"]')"
                        ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height * 0.9]; })()")
    frames = {"touch": [], "key": []}
    for _ in range(TRIALS):
        for path in ("touch", "key"):
            page.evaluate("window.inputs = []")
            if path == "touch":
                page.send("Input.dispatchTouchEvent", {"type": "touchStart",
                                                       "touchPoints": [{"id": 1, "x": box[0], "y": box[1]}]})
            else:
                page.key("s", True)
            page.until("window.inputs.some(([what]) => what === 'game')", LOAD_DEADLINE)
            marks = dict(page.evaluate("window.inputs"))
            frames[path].append(marks["game"] - marks["input"])
            if path == "touch":
                page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            else:
                page.key("s", False)
            page.until_frames(10)
    page.close()
    return max(frames["touch"]), max(frames["key"])


SOUND = "valdrunPage.sound"
QUIET = 0.5  # s of the sound's clock after a shot's start before the next: it has been heard


def shot_sounds(browser, url):
    """(output latency ms, base latency ms, the page's delays from a shot's frame to the output
    in ms, the tap's first hearing of each shot after its start in ms) for TRIALS shots."""
    page = browser.new_page()
    page.navigate(url, LOAD_DEADLINE)
    page.until("document.getElementById('on-its-way').hidden", LOAD_DEADLINE)
    page.press("Tab")  # the player's first key starts the page's sound
    page.until("%s.stats().decoded.includes('shot_left.wav')" % SOUND, LOAD_DEADLINE)
    page.press("Enter")
    page.until_frames(SETTLE_FRAMES, LOAD_DEADLINE)
    page.evaluate(SOUND + ".stopLoop()")
    page.tap_sound(SOUND + ".context", SOUND + ".master")
    delays, heard = [], []
    for _ in range(TRIALS):
        before = page.evaluate(SOUND + ".stats().effects.length")
        shots = "%s.stats().effects.slice(%d).filter((e) => e.file === 'shot_left.wav')" % (SOUND, before)
        page.key("Space", True)
        page.until(shots + ".length > 0", LOAD_DEADLINE)
        page.key("Space", False)
        effect = page.evaluate(shots + "[0]")
        page.until("%s.stats().time > %f" % (SOUND, effect["at"] + QUIET), LOAD_DEADLINE)
        first = page.evaluate("heard.find(([time]) => time >= %f)" % effect["at"])
        delays.append(effect["delayMs"])
        heard.append((first[0] - effect["at"]) * 1000 if first else float("nan"))
    stats = page.evaluate(SOUND + ".stats()")
    page.close()
    return stats["outputLatencyMs"], stats["baseLatencyMs"], delays, heard


def one_run(server, duel_seconds, screenshot):
    browser = chromium.Browser()
    try:
        page = browser.new_page()
        page.navigate("data:text/html,<p>A browser already running has shown a page.</p>")
        page.until("performance.getEntriesByType('paint').length > 0", LOAD_DEADLINE)
        url = server.url + "valdrun.html"
        results = {"first visit": start(page, url, FAST_3G),
                   "fast 3G": start(page, url, FAST_3G, site_shown=True),
                   "loopback": start(page, url, (0, -1, -1), site_shown=True)}
        for window in WINDOWS:
            results[window] = duel(page, url, window, duel_seconds)
        results["input frames"] = input_frames(browser, url)
        results["sound"] = shot_sounds(browser, url)
        if screenshot:
            page.screenshot(screenshot, "main")
        # The page of the site shown before the game's is a 404 of its own, with no icon.
        results["console"] = [line for line in page.console()
                              if not line[1].endswith(("/another.html)", "/favicon.ico)"))]
    finally:
        browser.close()
    return results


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
    runs = []
    try:
        for run in range(args.runs):
            shot = args.screenshot if run == args.runs - 1 else None
            results = one_run(server, args.duel_seconds, shot)
            runs.append(results)
            print("run %d: fast 3G first visit paint %4.0f ms, picture %4.0f ms; site running: paint %4.0f ms, "
                  "picture %4.0f ms; loopback picture %4.0f ms; %s; %d console lines"
                  % (run + 1, *results["first visit"], *results["fast 3G"], results["loopback"][1],
                                        "; ".join("%dx%d window %.1f frames a second, p95 %.1f ms at %s"
                                                  % (*window, *results[window]) for window in WINDOWS),
                                        len(results["console"])), flush=True)
            for level, text in results["console"]:
                print("  console %s: %s" % (level, text[:200]), flush=True)
    finally:
        server.close()

    rows = [("fast 3G, first visit: paint", lambda r: r["first visit"][0], "ms"),
            ("fast 3G, first visit: picture", lambda r: r["first visit"][1], "ms"),
            ("fast 3G, site running: paint", lambda r: r["fast 3G"][0], "ms"),
            ("fast 3G, site running: picture", lambda r: r["fast 3G"][1], "ms"),
            ("loopback: first picture", lambda r: r["loopback"][1], "ms")]
    for window in WINDOWS:
        rows += [("%dx%d: frames a second" % window, lambda r, w=window: r[w][0], ""),
                 ("%dx%d: p95 interval" % window, lambda r, w=window: r[w][1], "ms")]
    for name, value, unit in rows:
        values = [value(r) for r in runs]
        print("%-30s median %7.1f  min %7.1f  max %7.1f  %s" % (
            name, statistics.median(values), min(values), max(values), unit))
    for window in WINDOWS:
        print("%dx%d: drawn at %s" % (*window, ", ".join(r[window][2] for r in runs)))
    print("frames from a touch to the game's key, at most: %d; from a key: %d" % (
        max(r["input frames"][0] for r in runs), max(r["input frames"][1] for r in runs)))
    delays = [d for r in runs for d in r["sound"][2]]
    heard = [h for r in runs for h in r["sound"][3]]
    print("sound: output latency %s ms, base %s ms; a shot's frame to the output: median %.1f ms, "
          "max %.1f ms (%d shots); first heard on the master bus %.1f to %.1f ms after its start" % (
              "/".join("%.0f" % r["sound"][0] for r in runs), "/".join("%.0f" % r["sound"][1] for r in runs),
              statistics.median(delays), max(delays), len(delays), min(heard), max(heard)))

    build = pagefolder.read_build(PAGE_DIR)
    menu = [build["glue"]["url"], build["wasm"]["url"], build["packages"][0]["url"]]
    total = 0
    for name in sorted(os.listdir(PAGE_DIR)):
        if not name.endswith(".gz"):
            total += served_size(name)
            print("%-32s %9d bytes, %8d served" % (name, os.path.getsize(os.path.join(PAGE_DIR, name)),
                                                   served_size(name)))
    print("%-32s %9s        %8d served" % ("in all", "", total))
    print("%-32s %9s        %8d served" % ("before the menu's first picture", "",
                                           served_size("valdrun.html") + sum(served_size(n) for n in menu)))
    print("%-32s %9s        %8d served" % ("the sounds, after it", "", served_size(build["sounds"]["url"])))


main()
