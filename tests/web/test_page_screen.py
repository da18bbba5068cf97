#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The size the game's page draws at, in a headless Chromium:
- with the frame-rate guard off (?guard=off), the drawing is the largest 4:3 box of the
  page's window times the device's pixel ratio: 1440 by 1080 in a 1920 by 1080 window at a
  ratio of 1, 2880 by 2160 at a ratio of 2, 1200 by 900 in a 1024 by 600 window at 1.5;
  each change of the window or of the ratio while the game runs reaches it as a new size,
  and the menu is drawn whole at each;
- full screen draws at the screen's own size, and back in the page at the box's again;
- with drawing slowed in proportion to its size (frames late by a screen interval for every
  400,000 pixels, in the times the page's frames are given), the guard draws smaller within a
  second of the page's time, at 692x519, never below 640 by 480 and always 4:3, and back at
  the full size once drawing is fast again.
Every step waits for what it needs with a generous deadline.

    test_page_screen.py BUILD_DIR SOURCE_DIR     (the page built in BUILD_DIR/web/page)
"""

import io
import os
import sys

SOURCE = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import checklist  # noqa: E402
import chromium  # noqa: E402
import shot  # noqa: E402

PAGE_DIR = os.path.join(os.path.abspath(sys.argv[1]), "web", "page")
DEADLINE = 60    # seconds for anything to happen, however busy the machine
GUARD_DEADLINE = 180  # the guard measures a second or so at each step of its way
GAME_WIDTH, GAME_HEIGHT = 640, 480

DRAWING = "[document.getElementById('canvas').width, document.getElementById('canvas').height]"
# Drawing that is slow in proportion to its size, as the frame-rate guard sees it: while
# window.slowDrawing is set, each frame of a drawing of more than DRAWING_LIMIT pixels takes one
# screen interval more for every DRAWING_LIMIT pixels, in the times that the browser hands the
# page's frames (requestAnimationFrame's argument); the game's own clock is not touched. A
# guard that works draws at 692x519 (359,148 pixels) under it, and anything on this machine, busy
# or not, is as fast as the model says, so the guard's answer does not depend on the machine.
# Set to 'machine', every frame takes two intervals whatever the size: a slow machine.
DRAWING_LIMIT = 400_000
# On that clock, window.frameTime is the time of the latest frame, window.slowSince that of the
# first frame drawn slowly, and window.drawnAt that of each frame that drew at a new size:
# [time, width, height].
SLOW_DRAWING = """
window.slowDrawing = false;
window.slowSince = null;
window.drawnAt = [];
(() => {
    const plainFrame = window.requestAnimationFrame.bind(window);
    let realFrame = null;
    let shownAt = 0;
    window.requestAnimationFrame = function(callback) {
        return plainFrame(function(time) {
            if (time !== realFrame) {
                realFrame = time;
                const canvas = document.getElementById('canvas');
                const pixels = canvas ? canvas.width * canvas.height : 0;
                const late = window.slowDrawing === 'machine' ? 2 : Math.max(1, Math.ceil(pixels / %d));
                shownAt += (1000 / 60) * (window.slowDrawing ? late : 1);
                if (window.slowDrawing && window.slowSince === null)
                    window.slowSince = shownAt;
                const last = window.drawnAt[window.drawnAt.length - 1];
                if (canvas && (!last || last[1] !== canvas.width || last[2] !== canvas.height))
                    window.drawnAt.push([shownAt, canvas.width, canvas.height]);
            }
            window.frameTime = shownAt;
            callback(shownAt);
        });
    };
})();
""" % DRAWING_LIMIT
GUARD_IN_TIME_MS = 1000  # of the page's time, from drawing slowly to drawing smaller
GUARD_HOLD_MS = 4000  # of the page's time on a slow machine: the guard down at 640x480 and long
                      # enough there to swing back up, were it to
# The page's time from the first slow frame to the first frame drawn smaller than the height given.
SLOWED_FOR = """(() => {
    const smaller = drawnAt.find(([time, , height]) => time >= slowSince && height < %d);
    return smaller ? smaller[0] - slowSince : null;
})()"""

checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


def window(page, width, height, ratio):
    page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                     "deviceScaleFactor": ratio, "mobile": False})


def until_drawing(page, size):
    return page.until("%s.join('x') === %r" % (DRAWING, "%dx%d" % size), DEADLINE)


def shows_menu(page):
    """Whether the game runs and its picture shows the menu, whole."""
    return page.until("window.framesShown.length > 0", DEADLINE) and until(
        lambda: page.until_frames(3) and shot.screen(shot.load(io.BytesIO(page.png()))) == "menu")


def box_times_ratio(server, page):
    page.navigate(server.url + "valdrun.html?guard=off")
    check("the menu shows", shows_menu(page), "no menu")
    for width, height, ratio, size in ((1920, 1080, 1, (1440, 1080)), (1920, 1080, 2, (2880, 2160)),
                                       (1024, 600, 1.5, (1200, 900))):
        window(page, width, height, ratio)
        case = "a %dx%d window at a pixel ratio of %g" % (width, height, ratio)
        check(case + " draws at %dx%d" % size, until_drawing(page, size), page.evaluate(DRAWING))
        check(case + " shows the whole menu", shows_menu(page), "no menu")


def full_screen(server, page):
    window(page, 1024, 600, 1)
    page.navigate(server.url + "valdrun.html?guard=off")
    check("the page in a 1024x600 window draws at 800x600", until_drawing(page, (800, 600)),
          page.evaluate(DRAWING))
    check("and shows the menu", shows_menu(page), "no menu")
    page.press("F1")
    full = page.until("document.fullscreenElement !== null", DEADLINE)
    check("F1 goes full screen", full, "no full screen")
    screen = page.evaluate("[screen.width, screen.height]")
    height = min(screen[1], screen[0] * 3 // 4)
    check("full screen draws at the screen's size", until_drawing(page, (height * 4 // 3, height)),
          "%s on a %s screen" % (page.evaluate(DRAWING), screen))
    page.press("F1")
    page.until("document.fullscreenElement === null", DEADLINE)
    check("back in the page it draws at the box's size", until_drawing(page, (800, 600)),
          page.evaluate(DRAWING))
    check("and shows the menu", shows_menu(page), "no menu")


def guard(server, page):
    window(page, 1280, 720, 1)  # a box of 960 by 720
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": SLOW_DRAWING})
    page.navigate(server.url + "valdrun.html")
    check("the guard starts at the box's size", until_drawing(page, (960, 720)), page.evaluate(DRAWING))
    check("the menu shows", shows_menu(page), "no menu")
    sizes = set()  # every size seen

    def drawing():
        size = tuple(page.evaluate(DRAWING))
        sizes.add(size)
        return size
    page.evaluate("window.slowDrawing = true")
    check("slow drawing makes the guard draw smaller", until(lambda: drawing()[1] < 720, GUARD_DEADLINE),
          str(sizes))
    slowed_for = page.evaluate(SLOWED_FOR % 720)
    check("within a second of the page's time", slowed_for is not None and slowed_for <= GUARD_IN_TIME_MS,
          "after %s ms" % slowed_for)
    check("down to the step where drawing is fast", until(lambda: drawing() == (692, 519), GUARD_DEADLINE),
          str(sizes))
    print("sizes drawn, in ms of the page's time after drawing slowed: %s" % page.evaluate(
        "drawnAt.filter(([time]) => time >= slowSince)"
        ".map(([time, w, h]) => Math.round(time - slowSince) + ': ' + w + 'x' + h).join(', ')"))
    page.evaluate("window.slowDrawing = false")
    check("fast drawing brings the guard back to the box's size",
          until(lambda: drawing() == (960, 720), GUARD_DEADLINE), str(sizes))
    # A machine slow whatever the size: the guard steps down, and never back up.
    page.evaluate("window.slowDrawing = 'machine'")
    slow_from = page.evaluate("frameTime")
    page.until("frameTime >= %f" % (slow_from + GUARD_HOLD_MS), GUARD_DEADLINE)
    heights = page.evaluate("drawnAt.filter(([time]) => time > %f).map(([, , h]) => h)" % slow_from)
    check("a machine slow at every size: the guard never steps back up",
          bool(heights) and heights == sorted(heights, reverse=True), str(heights))
    low = [size for size in sizes if size[0] < GAME_WIDTH or size[1] < GAME_HEIGHT]
    check("never below 640x480", not low, str(sorted(sizes)))
    skewed = [size for size in sizes if size[0] * 3 != size[1] * 4]
    check("always 4:3", not skewed, str(sorted(sizes)))
    print("sizes the guard drew at: %s" % " ".join("%dx%d" % size for size in sorted(sizes)))


def main():
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser()
    try:
        for case in (box_times_ratio, full_screen, guard):
            page = browser.new_page()
            checks.play(case, server, page)
            page.close()
    finally:
        browser.close()
        server.close()
    return checks.summary()


sys.exit(main())
