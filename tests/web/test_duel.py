#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A network duel between two pages in a headless Chromium, through tools/web/serve.py's rooms:
- "Play with a friend" shows a link; the page that opens it joins, and each says so;
- Enter from the host starts a duel of the two players; each player's W A S D and Left Ctrl
  fly and fire their own ship (the host's the left one, the guest's the right one), and both
  ships are hit on both pages; Escape from the guest brings both back to the menu;
- the host's o and the guest's p p Enter (each changes only their own ship's choice): a duel
  of two computer pilots ends in the same result on both pages (the same seed on both); the
  guest's Enter brings both back to the menu, and its Escape there ends both games, the host
  told who ended it;
- a second duel, whose guest's page is closed mid-duel: the host says so and plays on at one
  keyboard;
- a third, whose guest's window is minimised: the host says that the duel waits, and that the
  guest is back; minimised again for 30 s, the host may leave with Escape, and plays on at
  one keyboard; the guest, back, is told;
- a link to a room that is not there: the page says so and plays at one keyboard;
- two browsers on two "machines" 100 ms of round trip apart (the second in a network namespace
  of its own, joined to the test's by a wire of the test's own that delays every frame): the
  guest joins, two computer pilots end their duel in the same result on both; the guest's
  browser killed, the host says so and plays on.
The pages' traffic stays on this machine: where the system lets it, the test runs in a network
namespace of its own (tests/support/netns.py); and no STUN server is named, so the pages offer
each other only this machine's addresses. Every step
waits for what it needs with a generous deadline.

    test_duel.py BUILD_DIR SOURCE_DIR     (the page built in BUILD_DIR/web/page)
"""

import io
import os
import sys

SOURCE = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import checklist  # noqa: E402
import chromium  # noqa: E402
import netns  # noqa: E402
import shot  # noqa: E402

PAGE_DIR = os.path.join(os.path.abspath(sys.argv[1]), "web", "page")
DEADLINE = 60    # seconds for anything to happen, however busy the machine
PILOTS = 400     # seconds for two computer pilots to end a duel, on a busy machine

# Pages may offer each other only this machine's addresses, and headless Chromium cannot
# resolve the names that hide them.
FLAGS = ["--allow-loopback-in-peer-connection", "--disable-features=WebRtcHideLocalIpsWithMdns"]

LEFT_SHIP_DOWN = (30, 440, 150, 478)
RIGHT_SHIP_DOWN = (490, 420, 640, 478)

JOINED = "The other player has joined: the network duel begins"
LEFT = "The other player has left the network duel; the game goes on at one keyboard"
SILENT = "The other game is silent; the network duel ends and the game goes on at one keyboard"
AWAY = "The other player's game is out of sight; the network duel waits"
AWAY_LONG = "The other player has been away for 30 seconds; Escape leaves the network duel"
BACK = "The other player is back; the network duel goes on"
YOU_LEFT = "You have left the network duel; the game goes on at one keyboard"
AWAY_DEADLINE = 120  # seconds for 30 s away to be said, on a busy machine


checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


class Player:
    """A page of the game in a window of its own."""

    def __init__(self, browser, url):
        self.page = browser.new_page()
        self.page.navigate(url)
        self.last = ""
        self.ready = self.page.until("window.framesShown.length > 0", DEADLINE) and self.page.until(
            "document.getElementById('on-its-way').hidden", DEADLINE)

    def picture(self):
        """The game's picture, without the duel's sentences over its top."""
        self.page.evaluate("document.getElementById('duel').style.visibility = 'hidden'")
        try:
            return shot.load(io.BytesIO(self.page.png()))
        finally:
            self.page.evaluate("document.getElementById('duel').style.visibility = ''")

    def says(self, what):
        self.page.until_frames(2)
        self.last = shot.screen(self.picture())
        return self.last.startswith(what)

    def said(self, sentence):
        """Whether the page's console has a line that begins with sentence."""
        return any(text.startswith(sentence) for _, text in self.page.console())

    def ended(self):
        return self.page.evaluate("valdrunPage.run === null")

    def host_a_duel(self, button, scrolled=False):
        """Makes a room with the button (a click of the mouse, or of the page's own where the
        button is scrolled out of the window); the link it shows."""
        self.page.evaluate("document.getElementById('duel-link').value = ''")
        if scrolled:
            self.page.evaluate("document.querySelector(%r).click()" % button)
        else:
            self.page.click(button)
        self.page.until("document.getElementById('duel-link').value.includes('#join=')", DEADLINE)
        return self.page.evaluate("document.getElementById('duel-link').value")


def both(a, b, what, timeout=DEADLINE):
    return until(lambda: a.says(what), timeout) and until(lambda: b.says(what), timeout)


def hit_both(player):
    points = player.says("duel") and player.last.split()
    return bool(points) and int(points[1]) < 100 and int(points[2]) < 100


def join(browser, host, link):
    # The link as the guest opens it, with the test's own query (no frame-rate guard).
    guest = Player(browser, link.replace("#", "?guard=off#"))
    check("the guest's page loads", guest.ready, "no picture")
    check("the host says the guest has joined", until(lambda: host.said(JOINED)), str(host.page.console()[-5:]))
    check("the guest says it has joined", until(lambda: guest.said("Joined the network duel at " + link)),
          str(guest.page.console()[-5:]))
    for player, ship in ((host, "left"), (guest, "right")):
        told = "You fly the %s ship: W A S D or the arrows, and Left or Right Ctrl or Space to fire" % ship
        check("each page tells its player which ship is theirs: " + ship, until(lambda: player.said(told)),
              str(player.page.console()[-5:]))
    return guest


def pilots_duel(host, guest, where):
    """Each player gives their own ship to the computer pilot, the host with o (seen on the
    guest's page before it goes on) and the guest with p p, then the guest's Enter: two
    computer pilots end their duel in the same result on both."""
    before = guest.picture()
    host.page.press("o", "p")
    changed = until(lambda: shot.differ(before, guest.picture(), shot.CHOICE_BOXES[0]) > 0.2)
    check(where + "the host's o changes the left ship's choice, on the guest's page too", changed)
    check(where + "the host's p does not change the right ship's",
          shot.differ(before, guest.picture(), shot.CHOICE_BOXES[1]) < 0.05)
    guest.page.press("p", "p", "Enter")
    ended = both(host, guest, "result", PILOTS)
    check(where + "two computer pilots end their duel on both pages", ended, host.last + " / " + guest.last)
    if ended:
        differ = shot.differ(host.picture(), guest.picture())
        check(where + "the same result on both", differ < 0.01, "%.3f of the picture differs" % differ)


def duel_and_back(browser, server, players):
    host = players["host"] = Player(browser, server.url + "valdrun.html?guard=off")
    check("the host's page loads", host.ready, "no picture")
    link = host.host_a_duel("#friend-corner")
    check("Play with a friend shows a link to this page", link.startswith(server.url + "valdrun.html#join="), link)
    guest = join(browser, host, link)
    check("both show the menu", both(host, guest, "menu"), host.last + " / " + guest.last)

    host.page.press("Enter")
    check("Enter from the host starts the duel on both", both(host, guest, "duel 100 100"),
          host.last + " / " + guest.last)
    # Each player steers with the same keys, S, and fires with Left Ctrl: each flies their own.
    host.page.key("s")
    guest.page.key("s")
    down = until(lambda: shot.blue_at(host.picture(), LEFT_SHIP_DOWN) and shot.red_at(host.picture(), RIGHT_SHIP_DOWN))
    check("each player's S flies their own ship down", down, "the ships are not both at the bottom")
    host.page.key("s", down=False)
    guest.page.key("s", down=False)
    host.page.key("ControlLeft")
    guest.page.key("ControlLeft")
    check("each player's Left Ctrl fires their own ship: both hit, on the host's page", until(lambda: hit_both(host)),
          host.last)
    check("and on the guest's", until(lambda: hit_both(guest)), guest.last)
    host.page.key("ControlLeft", down=False)
    guest.page.key("ControlLeft", down=False)
    check("no difference found between the two games", not host.said("The two games differ"),
          str(host.page.console()[-5:]))
    guest.page.press("Escape")
    check("Escape from the guest brings both back to the menu", both(host, guest, "menu"),
          host.last + " / " + guest.last)

    pilots_duel(host, guest, "")
    guest.page.press("Enter")
    check("the guest's Enter brings both back to the menu", both(host, guest, "menu"), host.last + " / " + guest.last)
    guest.page.press("Escape")
    check("Escape in the menu from the guest ends both games", until(host.ended) and until(guest.ended),
          "still running")
    check("the host is told who ended it", until(lambda: host.said("The other player has ended the network duel")),
          str(host.page.console()[-5:]))
    guest.page.close()


def guest_leaves(browser, server, host):
    link = host.host_a_duel("#friend")
    check("a second link from the end's panel", link.startswith(server.url + "valdrun.html#join="), link)
    guest = join(browser, host, link)
    guest_goes(host, guest, guest.page.close)


def guest_goes(host, guest, goes):
    """Enter from the host starts a duel on both; goes() takes the guest's page away, and the
    host says so and plays on."""
    host.page.press("Enter")
    check("Enter from the host starts a duel on both", both(host, guest, "duel"), host.last + " / " + guest.last)
    goes()
    check("the host says the guest has gone", until(lambda: host.said(LEFT) or host.said(SILENT)),
          str(host.page.console()[-5:]))
    plays_on(host)


def plays_on(host):
    """The host's duel goes on at its keyboard: its ships move, the left one by the host's S
    where keys steer it, both by the computer pilots where they fly them."""
    before = host.picture()
    host.page.key("s")
    moves = until(lambda: host.says("duel") and shot.differ(before, host.picture()) > 0.002)
    check("the host plays on at one keyboard", moves, host.last)
    host.page.key("s", down=False)


def guest_away(browser, server, host):
    link = host.host_a_duel("#friend-about", scrolled=True)
    guest = join(browser, host, link)
    host.page.press("Enter")
    check("the third duel starts on both", both(host, guest, "duel"), host.last + " / " + guest.last)
    guest.page.set_window("minimized")
    check("the host says the guest's game is out of sight", until(lambda: host.said(AWAY)),
          str(host.page.console()[-5:]))
    guest.page.set_window("normal")
    check("and that the guest is back", until(lambda: host.said(BACK)), str(host.page.console()[-5:]))
    guest.page.set_window("minimized")
    check("after 30 s away, the host is told it may leave", until(lambda: host.said(AWAY_LONG), AWAY_DEADLINE),
          str(host.page.console()[-5:]))
    host.page.press("Escape")
    check("the host's Escape leaves the network duel", until(lambda: host.said(YOU_LEFT)),
          str(host.page.console()[-5:]))
    plays_on(host)
    guest.page.set_window("normal")
    check("the guest, back, is told", until(lambda: guest.said(LEFT)), str(guest.page.console()[-5:]))
    guest.page.close()
    host.page.close()


def no_such_room(browser, server):
    player = Player(browser, server.url + "valdrun.html?guard=off#join=" + "x" * 22)
    check("a page whose room is not there loads", player.ready, "no picture")
    check("it says the duel cannot be joined", until(lambda: player.said("This duel cannot be joined")),
          str(player.page.console()[-5:]))
    player.page.press("Enter")
    check("and plays at one keyboard", until(lambda: player.says("duel")), player.last)
    player.page.close()


def far_away(held):
    far = netns.FarMachine(held, 0.05)
    server = chromium.Server(PAGE_DIR, bind=netns.NEAR)
    # A page served beyond 127.0.0.1 over HTTP is secure for these browsers, as over HTTPS.
    flags = FLAGS + ["--unsafely-treat-insecure-origin-as-secure=" + server.url.rstrip("/")]
    near = chromium.Browser(flags)
    distant = chromium.Browser(flags, far.prefix)
    try:
        host = Player(near, server.url + "valdrun.html?guard=off")
        check("the host's page loads", host.ready, "no picture")
        link = host.host_a_duel("#friend-corner")
        guest = join(distant, host, link)
        pilots_duel(host, guest, "at 100 ms of round trip, ")
        guest.page.press("Enter")
        check("the guest's Enter brings both back to the menu", both(host, guest, "menu"),
              host.last + " / " + guest.last)
        guest_goes(host, guest, distant.process.kill)
    finally:
        distant.close()
        near.close()
        server.close()
        far.close()


def main():
    held = netns.network_of_its_own()  # noqa: F841
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser(FLAGS)
    try:
        players = {}
        if checks.play(duel_and_back, browser, server, players) and checks.play(
                guest_leaves, browser, server, players["host"]):
            checks.play(guest_away, browser, server, players["host"])
        checks.play(no_such_room, browser, server)
    finally:
        browser.close()
        server.close()
    if held is None:
        print("no network of the test's own: the duel 100 ms apart is not played")
    else:
        checks.play(far_away, held)
    sys.exit(checks.summary())


if __name__ == "__main__":
    main()
