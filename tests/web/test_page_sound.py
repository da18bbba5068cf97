#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's sound in a headless Chromium that lets no page start sound on its own (no
autoplay flag), heard at the page's master bus through a tap of the test's
(chromium.SOUND_TAP: it notes, on the sound's own clock, each moment something loud passes,
left and right):
- the page's sound stands still until the player's first key, sent as a key of the keyboard,
  and runs from it, saying nothing in the console;
- a shot's samples reach the output within 100 ms of the frame that fired it, on the sound's
  clock (its latency to the speakers included), louder on its ship's side;
- M silences the next shot and M again brings the sound back; the mute is kept across a
  reload;
- on a touch screen, the button beside full screen mutes and is kept as M is;
- after one visit, the page plays its sound offline;
- music the browser cannot decode leaves the effects playing, and nothing said.
Every step waits for what it needs with a generous deadline; no step is timed by the clock.

    test_page_sound.py BUILD_DIR SOURCE_DIR     (the page built in BUILD_DIR/web/page)
"""

import io
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import checklist  # noqa: E402
import chromium  # noqa: E402
import pagefolder  # noqa: E402
import shot  # noqa: E402

WEB_BUILD = os.path.join(os.path.abspath(sys.argv[1]), "web")
PAGE_DIR = os.path.join(WEB_BUILD, "page")
DEADLINE = 60  # seconds for anything to happen, however busy the machine

SOUND = "valdrunPage.sound"
STATS = SOUND + ".stats()"
LEFT_SHOT = "shot_left.wav"
MUSIC = "menu_theme.ogg"
SHOT_TO_OUTPUT = 0.100  # s from a shot's frame to its samples at the output, at most
QUIET = 0.5             # s of the sound's clock with nothing loud: the effects before are over
QUANTUM = 128 / 44100   # s: a tap hears a render quantum at its start
OFFLINE_READY = "This page now plays offline too"

checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


def reading(page):
    page.until_frames(3)
    return shot.screen(shot.load(io.BytesIO(page.png())))


def open_page(page, url):
    """The page opened and its menu showing; True when it does."""
    page.navigate(url + "valdrun.html?guard=off")
    return page.until("window.framesShown.length > 0", DEADLINE) and until(lambda: reading(page) == "menu")


def stats(page):
    return page.evaluate(STATS)


def decoded(page, name):
    return page.until("%s.decoded.includes(%r)" % (STATS, name), DEADLINE)


def into_a_quiet_duel(page):
    """From the menu, a duel of the two keyboards with its music stopped and the tap on, once
    the effects of its start are over. True when it is."""
    page.press("Enter")
    if not until(lambda: reading(page) == "duel 100 100"):
        return False
    page.evaluate(SOUND + ".stopLoop()")
    page.tap_sound(SOUND + ".context", SOUND + ".master")
    return page.until("%s.time - (heard.length ? heard[heard.length - 1][0] : 0) > %f" % (STATS, QUIET), DEADLINE)


def fire(page):
    """Fires the left ship, Space held until a shot is played: (the first shot's entry in the
    page's stats, what the tap heard from its start on), once the sound's clock is QUIET past
    the last effect; None where no shot was played."""
    before = len(stats(page)["effects"])
    effects = "%s.effects.slice(%d)" % (STATS, before)
    shots = "%s.filter((e) => e.file === %r)" % (effects, LEFT_SHOT)
    page.key("Space", True)
    played = page.until(shots + ".length > 0", DEADLINE)
    page.key("Space", False)
    if not played:
        return None, []
    effect = page.evaluate(shots + "[0]")
    page.until_frames(3)
    last = page.evaluate(effects + ".pop().at")
    page.until("%s.time > %f" % (STATS, last + QUIET), DEADLINE)
    heard = page.evaluate("heard.filter(([time]) => time >= %f)" % (effect["at"] - QUANTUM))
    return effect, heard


def heard_within_its_frame(effect, heard, latency):
    """The shot's first samples at the output (its latency added) SHOT_TO_OUTPUT at most
    after its frame, on the sound's clock."""
    return bool(heard) and heard[0][0] + latency - effect["at"] <= SHOT_TO_OUTPUT


def a_key_starts_the_sound_and_a_shot_is_heard(browser, server):
    page = browser.new_page()
    check("the menu shows", open_page(page, server.url), "no menu")
    check("before any key the sound stands still", stats(page)["state"] == "suspended", stats(page))
    page.press("Tab")
    check("a key starts it", page.until("%s.state === 'running'" % STATS, DEADLINE), stats(page))
    check("the shot's sound is decoded", decoded(page, LEFT_SHOT), stats(page)["decoded"])
    check("a duel starts, quiet", into_a_quiet_duel(page), reading(page))
    effect, heard = fire(page)
    latency = stats(page)["outputLatencyMs"] / 1000
    check("a shot plays", effect is not None, stats(page)["effects"])
    check("its samples reach the output within %d ms of its frame" % (SHOT_TO_OUTPUT * 1000),
          heard_within_its_frame(effect, heard, latency), (effect, heard[:3], latency))
    check("on its ship's side, the left", heard and max(h[1] for h in heard) > max(h[2] for h in heard), heard[:3])

    page.press("m")
    check("M mutes", stats(page)["muted"], stats(page))
    effect, heard = fire(page)
    check("a shot while muted plays", effect is not None, stats(page)["effects"])
    check("and nothing is heard", heard == [], heard[:3])
    page.press("m")
    effect, heard = fire(page)
    check("M again: the next shot is heard", heard_within_its_frame(effect, heard, latency), (effect, heard[:3]))

    page.press("m")
    check("muted again, the page reloads", open_page(page, server.url), "no menu")
    check("and is still muted", stats(page)["muted"], stats(page))
    page.press("m")
    check("M unmutes it", not stats(page)["muted"], stats(page))
    lines = [text for _, text in page.console()]
    check("the console holds nothing", lines == [], lines)
    page.close()


def the_mute_button(browser, server):
    page = browser.new_page()
    page.send("Emulation.setDeviceMetricsOverride", {"width": 1024, "height": 768, "deviceScaleFactor": 1,
                                                     "mobile": True})
    page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    button = "document.getElementById('mute')"
    for visit, muted, label in ((1, True, "sound on"), (2, False, "sound off")):
        check("visit %d: the menu shows" % visit, open_page(page, server.url), "no menu")
        check("visit %d: the mute as the last left it" % visit, stats(page)["muted"] != muted, stats(page))
        page.tap("#mute")
        check("visit %d: the button beside full screen turns it over" % visit,
              page.until("%s.muted === %s" % (STATS, "true" if muted else "false"), DEADLINE), stats(page))
        check("visit %d: and says what it does next" % visit,
              page.evaluate(button + ".textContent") == label, page.evaluate(button + ".textContent"))
        check("visit %d: the tap started the sound" % visit,
              page.until("%s.state === 'running'" % STATS, DEADLINE), stats(page))
    page.close()


def offline_after_one_visit(browser, work):
    folder = pagefolder.copy(PAGE_DIR, os.path.join(work, "offline"))
    server = chromium.Server(folder)
    page = browser.new_page()
    check("a first visit shows the menu", open_page(page, server.url), "no menu")
    check("and keeps the page for offline", page.until("document.body.innerText.includes(%r)" % OFFLINE_READY,
                                                       DEADLINE), "nothing said")
    server.close()
    check("offline: the menu shows", open_page(page, server.url), "no menu")
    page.press("Tab")
    check("offline: the shot's sound is decoded", decoded(page, LEFT_SHOT), stats(page)["decoded"])
    check("offline: a duel starts, quiet", into_a_quiet_duel(page), reading(page))
    effect, heard = fire(page)
    check("offline: a shot is heard", effect is not None and heard != [], (effect, heard[:3]))
    page.close()


def music_that_does_not_decode(browser, work):
    data = os.path.join(work, "data")
    shutil.copytree(os.path.join(SOURCE, "data"), data)
    with open(os.path.join(data, MUSIC), "r+b") as music:
        music.write(b"not Ogg")
    folder = os.path.join(work, "undecodable")
    made = subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "web", "page.py"), WEB_BUILD, folder,
                           "--data", data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not check("a page with music that does not decode is made", made.returncode == 0, made.stdout):
        return
    server = chromium.Server(folder)
    page = browser.new_page()
    check("its menu shows", open_page(page, server.url), "no menu")
    page.press("Tab")
    check("its effects are decoded", decoded(page, LEFT_SHOT), stats(page)["decoded"])
    check("the music is not", page.until("%s.refused.includes(%r)" % (STATS, MUSIC), DEADLINE), stats(page))
    check("a duel starts, quiet", into_a_quiet_duel(page), reading(page))
    effect, heard = fire(page)
    check("a shot is heard", effect is not None and heard != [], (effect, heard[:3]))
    lines = [text for _, text in page.console()]
    check("and the console holds nothing", lines == [], lines)
    page.close()
    server.close()


def main():
    work = tempfile.mkdtemp(prefix="valdrun-sound-")
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser()
    try:
        for case in (a_key_starts_the_sound_and_a_shot_is_heard, the_mute_button):
            checks.play(case, browser, server)
        for case in (offline_after_one_visit, music_that_does_not_decode):
            checks.play(case, browser, work)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    return checks.summary()


sys.exit(main())
