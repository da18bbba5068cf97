#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Two players on one tablet, and gamepads, in the game's page in a headless Chromium:
- each screen's touch controls beside or below the picture, never over it, on tablets held
  either way (1024 by 768, 768 by 1024, 1180 by 820, 1366 by 1024) and a phone on its side
  (844 by 390): in the menu its buttons alone, in the duel the pads, the fire buttons, leave
  and the mute, at the duel's start and with the two ships flown by touch into the four
  corners; pads and fire buttons 88 pixels across at least (64 on the phone); on the tablet
  held upright no word about turning it; on the 4:3 tablet a whole duel by touch to the
  result, which shows "go on" and the mute alone, and "go on" back to the menu;
- an emulated tablet (1024 by 768, touch, no keyboard): the touch controls show, each named
  for its player or ship and what it does, the menu's in the menu and the duel's in the duel;
  the "change" buttons cycle both ships' choices and "start" starts a duel; two fingers
  steering both ships in opposite directions while two more fire move both and hit both
  (read from the picture); a finger that slides from up to
  up-right presses right without letting go of up; a finger lifted lets go; a key of the
  keyboard hides the controls, the next touch brings them back;
- a phone upright asks to be turned; on its side it plays a duel against the computer pilot;
- gamepads (the browser has none: the test gives the page its own before it loads): a key held
  on the keyboard survives a pad at rest; two pads start and play a duel, moving and firing
  both ships; a pad that goes away lets go of its keys.
Every step waits for what it needs with a generous deadline.

    test_page_touch.py BUILD_DIR SOURCE_DIR     (the page built in BUILD_DIR/web/page)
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
DEADLINE = 60  # seconds for anything to happen, however busy the machine

# In the game's 640 by 480 picture: the menu's pictures of each ship's controls, and each ship
# at the bottom edge, in its corner.
LEFT_CONTROLS = (130, 288, 256, 356)
RIGHT_CONTROLS = (384, 288, 510, 356)
LEFT_SHIP_DOWN = (30, 440, 150, 478)
RIGHT_SHIP_DOWN = (490, 420, 640, 478)
KEY_S, KEY_W, KEY_D, KEY_CTRL = 83, 87, 68, 17
# Each ship in each corner of the picture: below the life bars at the top.
CORNERS = {"top left": (0, 14, 64, 40), "top right": (576, 14, 640, 40),
           "bottom left": (0, 436, 100, 478), "bottom right": (540, 430, 640, 478)}
# Where the two fingers on the pads fly the ships: the left one's corner and the right one's,
# and each finger's place on its pad, as a share of its radius from the middle.
FLIGHTS = [("top left", "top right", (-0.6, -0.6), (0.6, -0.6)),
           ("bottom left", "bottom right", (-0.6, 0.6), (0.6, 0.6))]

# The touch controls of each screen of the game, by their accessible names.
PADS = {"left ship steering", "left ship fire", "right ship steering", "right ship fire"}
SCREEN_CONTROLS = {
    "menu": {"left ship: change", "start", "right ship: change", "full screen", "sound off", "leave"},
    "duel": PADS | {"sound off", "leave"},
    "result": {"go on", "sound off"},
}
# The screens the controls are laid out on, CSS pixels: tablets either way, a phone on its
# side; and the least size of a pad and of a fire button on each.
LAYOUTS = [(1024, 768, 88), (768, 1024, 88), (1180, 820, 88), (1366, 1024, 88), (844, 390, 64)]
# Every touch control shown, by its accessible name: its box (left, top, right, bottom).
SHOWN_CONTROLS = """[...document.querySelectorAll('#touch [aria-label]')]
    .filter((e) => !e.closest('[hidden]')).map((e) => {
        const r = e.getBoundingClientRect();
        return [e.getAttribute('aria-label'), [r.left, r.top, r.right, r.bottom]];
    })"""
PICTURE_BOX = """(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
})()"""
SCREEN_SHOWN = "document.getElementById('touch').dataset.screen"

# Gamepads of the test's own: navigator.getGamepads() gives window.fakePads, which the test
# fills with pads made by makePad(index) and changes as a player would press them.
FAKE_PADS = """
window.fakePads = [null, null, null, null];
window.makePad = (index) => ({index, id: 'test pad ' + index, connected: true, mapping: 'standard',
    timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))});
window.pressPad = (index, button, down) => {
    const pad = window.fakePads[index];
    pad.buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
};
navigator.getGamepads = () => window.fakePads;
"""
# Every key the page hands the game, [key code, side, down], from the moment it is installed.
LOG_KEYS = """
window.delivered = [];
const deliver = valdrunPage.keys.deliver;
valdrunPage.keys.deliver = (keyCode, location, down) => {
    window.delivered.push([keyCode, location, down]);
    deliver(keyCode, location, down);
};
"""

checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


class Device:
    """A tab emulating a device, with the game's page open in it."""

    def __init__(self, browser, server, width, height, touch=True, pads=False):
        self.page = browser.new_page()
        self.page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                             "deviceScaleFactor": 1, "mobile": touch})
        if touch:
            self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if pads:
            self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_PADS})
        self.page.navigate(server.url + "valdrun.html?guard=off")
        self.last = ""
        self.ready = self.page.until("window.framesShown.length > 0", DEADLINE) and self.page.until(
            "document.getElementById('on-its-way').hidden", DEADLINE)
        self.page.evaluate(LOG_KEYS)

    def picture(self):
        """The game's picture, without the touch controls over it."""
        self.page.evaluate("document.getElementById('touch').style.visibility = 'hidden'")
        try:
            return shot.load(io.BytesIO(self.page.png()))
        finally:
            self.page.evaluate("document.getElementById('touch').style.visibility = ''")

    def says(self, what):
        self.page.until_frames(3)
        self.last = shot.screen(self.picture())
        return self.last.startswith(what)

    def control(self, name):
        """The middle of the control of that accessible name, and its width, or None."""
        return self.page.evaluate(
            "(() => { const e = document.querySelector('[aria-label=\"%s\"]');"
            " if (!e || e.closest('[hidden]')) return null;"
            " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2, r.width]; })()"
            % name)

    def touches(self, kind, points):
        """Fingers (id, x, y) as a touch screen sends them: a start or a move puts them where
        given (those new go down), an end lifts those given, or all when none is given."""
        self.page.send("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"id": i, "x": x, "y": y} for i, x, y in points]})

    def tap(self, name):
        x, y, _ = self.control(name)
        self.touches("touchStart", [(9, x, y)])
        self.touches("touchEnd", [])
        return self.page.until_frames(3)

    def on_pad(self, name, finger, dx, dy):
        """A finger on the pad, at (dx, dy) of its radius from its middle."""
        x, y, width = self.control(name)
        return (finger, x + dx * width / 2, y + dy * width / 2)

    def delivered(self):
        return [tuple(key) for key in self.page.evaluate("window.delivered")]

    def screen(self):
        """The screen the game told the page it shows: "menu", "duel" or "result"."""
        return self.page.evaluate(SCREEN_SHOWN)

    def until_screen(self, screen):
        return self.page.until("%s === %r" % (SCREEN_SHOWN, screen), DEADLINE)

    def misplaced(self, screen, least):
        """What is wrong with the touch controls shown for the screen: one of another screen
        or one missing, one over the picture or beyond the window, a pad or a fire button
        smaller than least; "" where nothing is."""
        shown = dict(self.page.evaluate(SHOWN_CONTROLS))
        faults = [] if set(shown) == SCREEN_CONTROLS[screen] else ["shown: %s" % sorted(shown)]
        left, top, right, bottom = self.page.evaluate(PICTURE_BOX)
        width, height = self.page.evaluate("[innerWidth, innerHeight]")
        for name, (x0, y0, x1, y1) in shown.items():
            if x0 < right and left < x1 and y0 < bottom and top < y1:
                faults.append("%s over the picture" % name)
            if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
                faults.append("%s beyond the window" % name)
            if name in PADS and min(x1 - x0, y1 - y0) < least:
                faults.append("%s %.0f pixels across" % (name, min(x1 - x0, y1 - y0)))
        return "; ".join(faults)


def fly(device, least, size):
    """Two fingers fly the two ships into the corners, the controls checked in each."""
    for left_corner, right_corner, left_finger, right_finger in FLIGHTS:
        device.touches("touchStart", [device.on_pad("left ship steering", 1, *left_finger),
                                      device.on_pad("right ship steering", 2, *right_finger)])

        def there():
            picture = device.picture()
            return shot.blue_at(picture, CORNERS[left_corner]) and shot.red_at(picture, CORNERS[right_corner])
        flown = "the ships flown to the %s and the %s corner" % (left_corner, right_corner)
        if check("%s: %s" % (size, flown), until(there), "not there"):
            fault = device.misplaced("duel", least)
            check("%s: the controls beside the picture with %s" % (size, flown), not fault, fault)
        device.touches("touchEnd", [])


def layouts(browser, server):
    for width, height, least in LAYOUTS:
        size = "%dx%d" % (width, height)
        device = Device(browser, server, width, height)
        check("%s: the menu shows" % size, device.ready and device.until_screen("menu"), device.screen())
        fault = device.misplaced("menu", least)
        check("%s: the menu's controls beside the picture" % size, not fault, fault)
        device.tap("start")
        if check("%s: start starts a duel" % size, device.until_screen("duel"), device.screen()):
            fault = device.misplaced("duel", least)
            check("%s: the duel's controls beside the picture at its start" % size, not fault, fault)
            fly(device, least, size)
        if height > width:
            check("%s: a tablet held upright plays as it is" % size,
                  device.page.evaluate("document.getElementById('turn').hidden"), "asked to turn")
        device.page.close()


def whole_duel(browser, server):
    """A duel by touch from the menu to the result and back, the controls of each screen
    beside the picture."""
    tab = Device(browser, server, 1024, 768)
    check("the page loads on a 4:3 tablet", tab.ready and tab.until_screen("menu"), tab.screen())
    tab.tap("start")
    check("start starts a duel", tab.until_screen("duel") and until(lambda: tab.says("duel 100 100")),
          tab.last)
    # Both ships down to the bottom edge, where their shots meet, then firing until the end.
    tab.touches("touchStart", [tab.on_pad("left ship steering", 1, 0, 0.8),
                               tab.on_pad("right ship steering", 2, 0, 0.8)])

    def down():
        picture = tab.picture()
        return shot.blue_at(picture, LEFT_SHIP_DOWN) and shot.red_at(picture, RIGHT_SHIP_DOWN)
    check("two fingers fly both ships down", until(down), "not down")
    tab.touches("touchEnd", [])
    tab.touches("touchStart", [(3, *tab.control("left ship fire")[:2]), (4, *tab.control("right ship fire")[:2])])
    check("two fingers firing end the duel", tab.until_screen("result") and until(lambda: tab.says("result")),
          "%s, %s" % (tab.screen(), tab.last))
    tab.touches("touchEnd", [])
    fault = tab.misplaced("result", 88)
    check("the result shows go on and the mute alone, beside the picture", not fault, fault)
    # The result takes keys after a while: "go on" again until it has gone on.
    gone_on = until(lambda: tab.screen() == "menu" or (tab.control("go on") and tab.tap("go on") and False))
    check("go on goes back to the menu", gone_on and until(lambda: tab.says("menu")), tab.last)
    fault = tab.misplaced("menu", 88)
    check("the menu's controls again", not fault, fault)
    tab.page.close()


def tablet(browser, server):
    tab = Device(browser, server, 1024, 768)
    check("the page loads on a tablet", tab.ready, "no picture")
    names = ["left ship: change", "right ship: change", "start", "full screen", "leave"]
    missing = [name for name in names if tab.control(name) is None]
    check("the menu's touch controls show, each named", not missing, "missing: %s" % missing)
    check("the menu shows", until(lambda: tab.says("menu")), tab.last)
    first = tab.picture()
    for button, box in (("left ship: change", LEFT_CONTROLS), ("right ship: change", RIGHT_CONTROLS)):
        tab.tap(button)
        changed = shot.differ(first, tab.picture(), box)
        check("%s changes the choice" % button, changed > 0.05, "%.3f differs" % changed)
        tab.tap(button)
        tab.tap(button)
        back = shot.differ(first, tab.picture(), box)
        check("three taps of %s bring it round" % button, back < 0.02, "%.3f differs" % back)
    tab.tap("start")
    check("start starts a duel of the two players", until(lambda: tab.says("duel 100 100")), tab.last)
    names = ["left ship steering", "left ship fire", "right ship steering", "right ship fire", "leave"]
    missing = [name for name in names if tab.control(name) is None]
    check("the duel's touch controls show, each named", not missing, "missing: %s" % missing)

    # Both ships down to the bottom edge, each steered by a finger: the right ship first up,
    # then down, as the left one goes down.
    fingers = [tab.on_pad("left ship steering", 1, 0, 0.8), tab.on_pad("right ship steering", 2, 0, -0.8)]
    tab.touches("touchStart", fingers)

    def crossed():
        picture = tab.picture()
        return shot.blue_at(picture, LEFT_SHIP_DOWN) and not shot.red_at(picture, RIGHT_SHIP_DOWN)
    check("two fingers steer both ships, each its own way", until(crossed), "the ships did not move so")
    fingers[1] = tab.on_pad("right ship steering", 2, 0, 0.8)
    tab.touches("touchMove", fingers)
    check("a finger turned round steers its ship back", until(lambda: shot.red_at(tab.picture(), RIGHT_SHIP_DOWN)),
          "no red ship at the bottom")
    # Both ships at the bottom edge, where each one's shots meet the other: two more fingers
    # fire, the steering fingers lifted (a ship pressed against the edge fires nothing).
    fire = [(3, *tab.control("left ship fire")[:2]), (4, *tab.control("right ship fire")[:2])]
    tab.touches("touchMove", fingers + fire)
    tab.touches("touchEnd", fingers)

    def both_hit():
        points = tab.says("duel") and tab.last.split()
        return points and int(points[1]) < 100 and int(points[2]) < 100
    check("two more fingers fire both ships", until(both_hit), tab.last)
    tab.touches("touchEnd", [])
    check("fingers lifted let go of every key", tab.page.until("valdrunPage.keys.holders.size === 0", DEADLINE),
          str(tab.page.evaluate("[...valdrunPage.keys.pressedAs.keys()]")))

    # A finger that slides from up to up-right: W stays held, D is pressed.
    mark = len(tab.delivered())
    tab.touches("touchStart", [tab.on_pad("left ship steering", 5, 0, -0.8)])
    tab.touches("touchMove", [tab.on_pad("left ship steering", 5, 0.6, -0.6)])
    tab.page.until_frames(3)
    keys = tab.delivered()[mark:]
    check("sliding from up to up-right presses right and keeps up",
          keys == [(KEY_W, 0, True), (KEY_D, 0, True)], str(keys))
    tab.touches("touchMove", [tab.on_pad("left ship steering", 5, 1.5, -1.5)])  # off the pad
    tab.page.until_frames(3)
    keys = tab.delivered()[mark:]
    check("a finger that leaves the pad lets go",
          sorted(keys[2:]) == [(KEY_D, 0, False), (KEY_W, 0, False)], str(keys))
    tab.touches("touchEnd", [])

    hidden = "document.getElementById('touch').hidden"
    tab.page.press("x")
    check("a key of the keyboard hides the touch controls", tab.page.until(hidden, DEADLINE), "still shown")
    x, y, _ = tab.control("start") or (512, 384, 0)
    tab.touches("touchStart", [(6, 512, 384)])
    tab.touches("touchEnd", [])
    check("the next touch shows them again", tab.page.until("!" + hidden, DEADLINE), "still hidden")
    tab.page.close()


def phone(browser, server):
    upright = Device(browser, server, 390, 844)
    turn = "!document.getElementById('turn').hidden"
    check("a phone held upright asks to be turned", upright.ready and upright.page.until(turn, DEADLINE),
          "no word")
    upright.page.close()
    sideways = Device(browser, server, 844, 390)
    check("on its side it does not", sideways.ready and not sideways.page.evaluate(turn), "asks still")
    check("and shows the menu", until(lambda: sideways.says("menu")), sideways.last)
    sideways.tap("right ship: change")
    sideways.tap("right ship: change")  # the arrows, W A S D, the computer pilot
    sideways.tap("start")
    check("one player plays the computer pilot", until(lambda: sideways.says("duel")), sideways.last)
    sideways.touches("touchStart", [sideways.on_pad("left ship steering", 1, 0, 0.8)])
    check("and steers the left ship", until(lambda: shot.blue_at(sideways.picture(), LEFT_SHIP_DOWN)),
          "the left ship did not come down")
    sideways.touches("touchEnd", [])
    sideways.page.close()


def gamepads(browser, server):
    desk = Device(browser, server, 1024, 768, touch=False, pads=True)
    check("the page loads with pads", desk.ready, "no picture")
    page = desk.page
    page.evaluate("fakePads[0] = makePad(0)")
    mark = len(desk.delivered())
    page.key("s", True)
    page.until_frames(30)
    keys = desk.delivered()[mark:]
    check("a key held on the keyboard survives a pad at rest", keys == [(KEY_S, 0, True)], str(keys))
    page.key("s", False)
    page.evaluate("fakePads[1] = makePad(1)")
    page.evaluate("pressPad(0, 9, true)")
    page.until_frames(3)
    page.evaluate("pressPad(0, 9, false)")
    check("Start on a pad starts the duel", until(lambda: desk.says("duel 100 100")), desk.last)
    # Pad 1 flies the left ship down with its cross, pad 2 the right one up with its stick,
    # then down, and both fire.
    page.evaluate("pressPad(0, 13, true); fakePads[1].axes[1] = -1")

    def crossed():
        picture = desk.picture()
        return shot.blue_at(picture, LEFT_SHIP_DOWN) and not shot.red_at(picture, RIGHT_SHIP_DOWN)
    check("two pads steer both ships", until(crossed), "the ships did not move so")
    page.evaluate("fakePads[1].axes[1] = 1")
    check("the right ship comes back down", until(lambda: shot.red_at(desk.picture(), RIGHT_SHIP_DOWN)),
          "no red ship at the bottom")
    page.evaluate("pressPad(0, 13, false); fakePads[1].axes[1] = 0; pressPad(0, 0, true); pressPad(1, 0, true)")

    def both_hit():
        points = desk.says("duel") and desk.last.split()
        return points and int(points[1]) < 100 and int(points[2]) < 100
    check("two pads fire both ships", until(both_hit), desk.last)
    mark = len(desk.delivered())
    page.evaluate("fakePads[0] = null")
    page.until_frames(3)
    keys = desk.delivered()[mark:]
    check("a pad that goes away lets go of its keys", keys == [(KEY_CTRL, 1, False)], str(keys))
    page.close()


def main():
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser()
    try:
        for case in (layouts, whole_duel, tablet, phone, gamepads):
            checks.play(case, browser, server)
    finally:
        browser.close()
        server.close()
    return checks.summary()


sys.exit(main())
