#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's page, built by tools/web.sh into BUILD_DIR/web (CTest's web_build), played in a
headless Chromium with key presses sent through the DevTools protocol, as a player plays it:
- the menu shows, and a held key's repeats do not cycle the menu's choices;
- keys held on both sides at once move both ships, and both triggers fire both;
- Left Ctrl and W, the browser's chord for closing the tab, in the menu and in a duel: the
  page asks first, and a player who stays finds the game where it was, no key held; Space
  fires the left ship;
- O P P Enter gives a duel of two computer pilots; a tab hidden for ten seconds comes back
  where it was (the time away is dropped); the duel runs to its result, and a key returns
  to the menu;
- F1 goes full screen and back, with the picture whole;
- Escape in the menu ends the game: the page says so and shows no picture; Enter plays
  again from the first choices, and F5 after the end reloads without asking;
- a missing or damaged data file gives, in the browser's console, the messages that the
  desktop's game gives for the same file.
The console holds nothing else. Nothing here waits a fixed time for something to happen:
every step waits for what it needs (a picture, a frame, a line) with a generous deadline.

    test_page.py BUILD_DIR SOURCE_DIR
"""

import io
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import checklist  # noqa: E402
import chromium  # noqa: E402
import pagefolder  # noqa: E402
import shot  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
PAGE_DIR = os.path.join(BUILD, "web", "page")
DATA = os.path.join(SOURCE, "data")
DEADLINE = 60  # seconds for anything to happen, however busy the machine
DUEL_DEADLINE = 600  # a whole duel between computer pilots
TIME_AWAY = 10  # seconds the tab stays hidden: the time away itself, not a wait

ENDED = "The game has ended."
MESSAGE = "document.getElementById('message').textContent"
# The menu's pictures of the left and the right ship's controls (640 by 480 picture).
LEFT_CONTROLS = (130, 288, 256, 356)
RIGHT_CONTROLS = (384, 288, 510, 356)
# The left ship at the bottom edge, in its corner below the planet's rim; the right ship
# where it starts, at the bottom edge in the other corner.
LEFT_SHIP_DOWN = (30, 440, 150, 478)
RIGHT_SHIP_DOWN = (490, 420, 640, 478)
# Where the left ship's shots fly from its start at the top edge, below its life bar.
LEFT_LANE = (140, 22, 640, 44)
SILENT_FRAMES = 90  # frames in which a ship that fires would fire several shots

checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


class Game:
    """The page of one game in a tab, read through its canvas."""

    def __init__(self, browser, url):
        self.page = browser.new_page()
        self.page.navigate(url)
        self.last = ""
        self.first_menu = None  # the menu's picture with the choices a game starts with

    def picture(self):
        return shot.load(io.BytesIO(self.page.png()))

    def reading(self):
        self.last = shot.screen(self.picture())
        return self.last

    def says(self, what):
        return self.reading() == what

    def hit_points(self):
        """(left, right) in a duel, None elsewhere."""
        words = self.reading().split()
        return (int(words[1]), int(words[2])) if words[0] == "duel" else None

    def after(self, *keys):
        """Presses the keys and waits until the frames that take them have been drawn."""
        self.page.press(*keys)
        return self.page.until_frames(3)

    def hold(self, *keys):
        for key in keys:
            self.page.key(key, True)

    def release(self, *keys):
        for key in keys:
            self.page.key(key, False)

    def console(self):
        return self.page.console()


def menu_and_key_repeats(game):
    check("the page loads and draws", game.page.until("window.framesShown.length > 0", DEADLINE),
          game.page.evaluate(MESSAGE))
    check("the menu shows", until(lambda: game.says("menu")), game.last)
    # O cycles the left ship's controls through three choices: the keys W A S D, the
    # computer, the arrows. Held with two repeats, it would come round to where it started if
    # the repeats counted. The computer's picture differs from W A S D in 0.38 of the box,
    # the arrows' in 0.07.
    before = game.picture()
    game.first_menu = before
    game.page.key("o", True)
    for _ in range(2):
        game.page.key("o", True, repeat=True)
    game.page.key("o", False)
    game.page.until_frames(3)
    moved = shot.differ(before, game.picture(), LEFT_CONTROLS)
    check("a held O changes the left ship's controls once", moved > 0.2, "%.3f differs" % moved)
    game.after("o", "o")
    back = shot.differ(before, game.picture(), LEFT_CONTROLS)
    check("two more presses of O bring them round", back < 0.02, "%.3f differs" % back)


def both_players_at_once(game):
    game.after("Enter")
    check("Enter starts a duel of the two keyboards", until(lambda: game.says("duel 100 100")), game.last)
    # The left ship starts at the top, the right one at the bottom: S and Up held at once
    # take the left ship down and the right one up.
    game.hold("s", "ArrowUp")

    def crossed():
        picture = game.picture()
        return shot.blue_at(picture, LEFT_SHIP_DOWN) and not shot.red_at(picture, RIGHT_SHIP_DOWN)
    check("keys held on both sides move both ships", until(crossed),
          "the left ship not down or the right one not gone up")
    # Both ships at the bottom edge, where each ship's shots meet the other.
    game.release("ArrowUp")
    game.hold("ArrowDown")
    check("the right ship comes back down", until(lambda: shot.red_at(game.picture(), RIGHT_SHIP_DOWN)),
          "no red ship at the bottom")
    game.release("s", "ArrowDown")
    # Both triggers held, the duel played in bursts of a few frames between pauses until
    # both ships have been hit: a look at the picture never misses the end of the duel.
    game.after("p")
    game.hold("ControlLeft", "ControlRight")

    def burst_hits_both():
        game.page.press("p")
        game.page.until_frames(6)
        game.after("p")
        points = game.hit_points()
        return points is not None and points[0] < 100 and points[1] < 100

    check("keys held on both sides fire both ships", until(burst_hits_both), game.last)
    game.release("ControlLeft", "ControlRight")
    game.after("Escape")
    check("Escape leaves the duel for the menu", until(lambda: game.says("menu")), game.last)


def chord_ctrl_w(game):
    """Left Ctrl held, then W, as the left player fires while steering up: a chord the browser
    keeps for closing the tab. The tab stays, or the page asks first and the player stays;
    the player lets go of both keys while the question stands, so the page never hears them
    go up. True when the tab is still there."""
    page = game.page
    mark = page.events_seen()
    page.key("ControlLeft", True, ctrl=True)
    page.key("w", True, ctrl=True)
    question = page.dialog(mark, DEADLINE)
    if question is not None:
        if not check("the question is whether to leave the page", question["type"] == "beforeunload",
                     str(question)):
            return False
        page.answer_dialog(accept=False)
    return page.until_frames(3)


def left_ship_silent(game):
    """Whether the left ship fires no shot while SILENT_FRAMES frames are drawn (the lane
    clear of shots already flying first)."""
    if not until(lambda: not shot.blue_at(game.picture(), LEFT_LANE)):
        return False
    end = game.page.frames() + SILENT_FRAMES
    while game.page.frames() < end:
        if shot.blue_at(game.picture(), LEFT_LANE):
            return False
    return True


def the_browsers_own_keys(game):
    """Ctrl+W in the menu and in a duel keeps the game, with no key left held; Space fires
    the left ship."""
    check("Ctrl+W in the menu leaves the tab open", chord_ctrl_w(game), "the tab went away")
    check("and the menu goes on", until(lambda: game.says("menu")), game.last)
    game.after("Enter")
    check("a duel of the two keyboards starts", until(lambda: game.says("duel 100 100")), game.last)
    check("Left Ctrl, let go while the page asked, does not fire", left_ship_silent(game),
          "the left ship fires")
    game.hold("Space")
    check("Space fires the left ship", until(lambda: shot.blue_at(game.picture(), LEFT_LANE)),
          "no shot from the left ship")
    game.release("Space")
    check("and stops when let go", left_ship_silent(game), "the left ship goes on firing")
    # The page's clock held around the question: a duel that went on while the page asked,
    # or took the time of the question in one go, would show it.
    game.page.hold_clock()
    game.page.until_frames(3)
    before = game.picture()
    stayed = chord_ctrl_w(game)
    check("Ctrl+W in a duel leaves the tab open", stayed, "the tab went away")
    if not stayed:
        return
    moved = shot.differ(before, game.picture())
    check("the duel is where it was after the question", moved < 0.002, "%.4f of the picture differs" % moved)
    game.page.release_clock()
    check("and the left ship does not fire on", left_ship_silent(game), "the left ship fires")
    game.after("Escape")
    check("Escape leaves the duel for the menu", until(lambda: game.says("menu")), game.last)


def computer_duel_with_hidden_tab(game):
    game.after("o", "p", "p", "Enter")  # both ships to the computer pilot
    check("O P P Enter starts a duel of computer pilots", until(lambda: game.reading().startswith("duel")),
          game.last)

    def both_hit():
        points = game.hit_points()
        return points is not None and points[0] < 100 and points[1] < 100
    check("the computer pilots hit each other", until(both_hit, DUEL_DEADLINE), game.last)
    # Ten seconds in a hidden tab while the duel runs: made up in the first frame back, they
    # would move the pilots and their shots. The page's clock is held still around the two
    # pictures, so that nothing else moves the duel between them; it runs while the tab is
    # hidden, for the time away.
    page = game.page
    page.hold_clock()
    page.until_frames(3)
    before = game.picture()
    before_reading = game.reading()
    page.set_window("minimized")
    check("a minimised window hides the tab", page.until("document.visibilityState === 'hidden'", DEADLINE),
          "still visible")
    page.release_clock()
    frames = page.frames()
    time.sleep(TIME_AWAY)
    check("a hidden tab draws nothing", page.frames() == frames, "%d frames" % (page.frames() - frames))
    page.hold_clock()
    page.set_window("normal")
    page.until("document.visibilityState === 'visible'", DEADLINE)
    page.until_frames(3)
    moved = shot.differ(before, game.picture())
    check("after ten seconds away the duel is where it was", moved < 0.002 and game.reading() == before_reading,
          "%.4f of the picture differs; %s before, %s after" % (moved, before_reading, game.last))
    page.release_clock()
    check("the duel runs to its result", until(lambda: game.says("result"), DUEL_DEADLINE), game.last)
    check("a key returns to the menu once the result's second is over",
          until(lambda: game.after("x") and game.says("menu")), game.last)


def full_screen_and_back(game):
    full = "document.fullscreenElement === document.getElementById('stage')"
    size = ("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
            " return r.width + 'x' + r.height; })()")
    before = game.page.evaluate(size)
    game.after("F1")
    check("F1 makes the picture full screen", game.page.until(full, DEADLINE), "no full screen")
    check("full screen shows the whole menu", until(lambda: game.says("menu")), game.last)
    game.after("F1")
    check("F1 again leaves full screen", game.page.until("document.fullscreenElement === null", DEADLINE),
          "still full screen")
    check("the picture has its size in the page again", game.page.until("%s === %r" % (size, before), DEADLINE),
          "%s, not %s" % (game.page.evaluate(size), before))
    check("and shows the menu", until(lambda: game.says("menu")), game.last)


def escape_ends(game):
    game.page.press("Escape")
    said = game.page.until("%s === %r" % (MESSAGE, ENDED), DEADLINE)
    check("Escape in the menu ends the game and the page says so", said, game.page.evaluate(MESSAGE))
    shown = game.page.evaluate("getComputedStyle(document.getElementById('canvas')).display")
    check("no picture is left standing", shown == "none", "canvas display: " + shown)


def play_again(game):
    """Enter after the end plays again from the start, the menu's choices the first ones
    again (the last game left both ships to the computer); F5 after the end reloads the page
    without asking."""
    game.page.press("Enter")
    check("Enter after the end plays again", until(lambda: game.says("menu")), game.last)
    picture = game.picture()
    changed = max(shot.differ(game.first_menu, picture, LEFT_CONTROLS),
                  shot.differ(game.first_menu, picture, RIGHT_CONTROLS))
    check("with the first choices again", changed < 0.02, "%.3f differs" % changed)
    game.page.press("Escape")
    check("Escape ends it again", game.page.until("%s === %r" % (MESSAGE, ENDED), DEADLINE),
          game.page.evaluate(MESSAGE))
    mark = game.page.events_seen()
    game.page.press("F5")
    loaded = game.page.browser.wait_for_event(
        lambda session, method, _: session == game.page.session and method == "Page.loadEventFired",
        DEADLINE, mark)
    check("F5 after the end reloads the page", loaded is not None, "no new load")
    check("without asking", game.page.dialog(mark, 0) is None, "a question came")
    check("and the menu shows again", until(lambda: game.says("menu")), game.last)


# A data file missing or damaged, as the desktop's own game meets it in its folder. The page's
# data is two packages of the files, each whole at an offset of its own, and the page's list
# names each file: a file goes missing when the list's name for it changes, and is damaged in
# its place in the package.
def zeroed_second_half(data):
    half = len(data) // 2
    return data[:half] + bytes(len(data) - half)


def random_bytes(data):
    return bytes(random.Random(len(data)).randrange(256) for _ in data)


DAMAGES = [
    ("kormo.txt", "missing", None),
    ("menu.jpg", "missing", None),
    ("logo.3ds", "missing", None),
    ("menu1.bmp", "random bytes", random_bytes),
    ("menu.jpg", "zeros in its second half", zeroed_second_half),
    ("logo.3ds", "random bytes", random_bytes),
]


def desktop_messages(folder):
    """What the desktop's game prints, started in folder and closed once it is up; None when
    it does not end with status 0."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryFile() as err:
        game = subprocess.Popen([os.path.join(BUILD, "valdrun")], cwd=folder, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)

        # Up once its OpenGL driver is loaded, after SDL has set up its handler that turns
        # SIGTERM into a quit, which the game takes after its start-up.
        def up_or_ended():
            try:
                with open("/proc/%d/maps" % game.pid) as maps:
                    return "_dri.so" in maps.read() or game.poll() is not None
            except OSError:
                return True
        until(up_or_ended)
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
        try:
            status = game.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            game.kill()
            status = game.wait()
        err.seek(0)
        printed = err.read().decode(errors="replace")
    return printed.splitlines() if status == 0 else None


def damaged_page(work, name, damage):
    """A folder of the page with the file name missing (damage None) or damaged; the same file
    in a copy of the data folder, for the desktop."""
    page = pagefolder.copy(PAGE_DIR, os.path.join(work, "page"), gzipped=False)
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(DATA, data)
    build = pagefolder.read_build(page)
    package, start, end = pagefolder.find_file(build, name)
    if damage is None:
        os.remove(os.path.join(data, name))
        for listed in package["files"]:
            if listed[0] == name:
                listed[0] = name + ".absent"
        pagefolder.write_build(page, build)
    else:
        path = os.path.join(page, package["url"])
        with open(path, "rb") as packed:
            whole = packed.read()
        damaged = damage(whole[start:end])
        with open(os.path.join(data, name), "wb") as out:
            out.write(damaged)
        with open(path, "wb") as packed:
            packed.write(whole[:start] + damaged + whole[end:])
    return page, data


def damaged_files(browser, work):
    for name, what, damage in DAMAGES:
        case = "%s %s" % (name, what)
        page, data = damaged_page(work, name, damage)
        expected = desktop_messages(data)
        if not check(case + ": the desktop's game starts and closes", expected is not None):
            continue
        server = chromium.Server(page)
        try:
            game = Game(browser, server.url + "valdrun.html?guard=off")
            game.page.until("window.framesShown.length > 2", DEADLINE)
            lines = [text for level, text in game.console()]
            levels = {level for level, text in game.console()}
            check(case + ": the desktop's messages in the console", lines == expected,
                  "desktop %s, page %s" % (expected, lines))
            check(case + ": as errors", levels <= {"error"}, str(levels))
            check(case + ": the game goes on", game.page.until_frames(30), "no more frames")
            game.page.close()
        finally:
            server.close()


def main():
    work = tempfile.mkdtemp(prefix="valdrun-web-")
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser()
    try:
        game = Game(browser, server.url + "valdrun.html?guard=off")
        # Each case goes on from where the last one left the game; one that breaks off leaves
        # it nowhere known, and the rest are not played.
        for case in (menu_and_key_repeats, both_players_at_once, the_browsers_own_keys,
                     computer_duel_with_hidden_tab, full_screen_and_back, escape_ends, play_again):
            if not checks.play(case, game):
                break
        console = game.console()
        check("nothing in the console", console == [], "\n".join("%s: %s" % line for line in console))
        checks.play(damaged_files, browser, work)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    return checks.summary()


sys.exit(main())
