#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the game's page starts, and what it says when it cannot, in a headless Chromium:
- on a slow network the page shows its progress bar, part filled, before the game's first
  picture;
- with the duel's package held back, the menu shows with no "Unable to load" line, Enter
  waits, the page says the duel is on its way, and the duel starts once the package arrives;
- a package that does not arrive: the page says so, and its button tries again, for the
  menu's package and for the duel's;
- the browser reads the page's manifest, and the worker keeps each of its icons;
- after one visit the page plays offline, the menu and a duel, its server gone;
- a page rebuilt on the server replaces the kept one whole: its own files only, online and
  then offline;
- no WebGL, no JavaScript, the page opened as a file, an uncaught error: a sentence in the
  page saying what happened and what the player can do.
Every step waits for what it needs with a generous deadline.

    test_page_start.py BUILD_DIR SOURCE_DIR     (the page built in BUILD_DIR/web/page)
"""

import io
import json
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

MESSAGE = "document.getElementById('message').textContent"
DUEL_BAR = "document.getElementById('on-its-way-text').textContent"
NOT_ARRIVED = "A part of the game did not arrive"
DUEL_ON_ITS_WAY = "The duel is still on its way"
OFFLINE_READY = "This page now plays offline too"
SAYS = {
    "no WebGL": "This browser gives the page no WebGL",
    "no JavaScript": "Valdrun runs in the page with JavaScript",
    "a file": "This page was opened as a file",
    "an error": "The game stopped on an error",
}

checks = checklist.Checklist()
check = checks.check


def until(condition, timeout=DEADLINE):
    return checklist.until(condition, timeout)


def reading(page):
    return shot.screen(shot.load(io.BytesIO(page.png())))


def until_screen(page, what):
    """Waits until the game runs and its picture reads what ("menu", "duel 100 100")."""
    return page.until("window.framesShown.length > 0", DEADLINE) and until(
        lambda: page.until_frames(3) and reading(page).startswith(what))


def says(page, text):
    return page.until("document.body.innerText.includes(%r)" % text, DEADLINE)


def held_back(page, fragment):
    """Holds back the requests for the page's files whose names hold fragment, as they leave
    for the network: none is taken from the browser's cache or from what the page's service
    worker keeps of an earlier visit."""
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.setBypassServiceWorker", {"bypass": True})
    page.send("Fetch.enable", {"patterns": [{"urlPattern": "*%s*" % fragment}]})


def held_request(page, since):
    found = page.browser.wait_for_event(
        lambda session, method, _: session == page.session and method == "Fetch.requestPaused",
        DEADLINE, since)
    return found[2]["requestId"] if found else None


def progress_before_the_menu(browser, server):
    page = browser.new_page()
    page.throttle(100, 300_000, 100_000)
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.setBypassServiceWorker", {"bypass": True})
    page.navigate(server.url + "valdrun.html", wait=False)
    bar = ("(() => { const bar = document.getElementById('progress');"
           " return bar && !bar.hidden && bar.value > 0 && bar.value < 1"
           " && window.framesShown.length === 0; })()")
    check("a slow network: the progress bar shows part filled before the first picture",
          page.until(bar, DEADLINE), page.evaluate(MESSAGE))
    check("and then the menu", until_screen(page, "menu"), "no menu")
    check("the bar is gone", page.evaluate("document.getElementById('progress').hidden"), "still there")
    page.close()


def duel_held_back(browser, server):
    page = browser.new_page()
    mark = page.events_seen()
    held_back(page, "valdrun-duel.")
    page.navigate(server.url + "valdrun.html?guard=off")
    request = held_request(page, mark)
    check("the duel's package is asked for", request is not None, "never asked for")
    check("the menu shows without it", until_screen(page, "menu"), "no menu")
    page.press("Enter")
    check("the page says the duel is on its way", page.until("%s.startsWith(%r)" % (DUEL_BAR, DUEL_ON_ITS_WAY),
                                                             DEADLINE), page.evaluate(DUEL_BAR))
    page.until_frames(30)
    check("Enter waits for it", reading(page) == "menu", reading(page))
    lines = [text for _, text in page.console()]
    check("no file is missing meanwhile", not any("Unable to load" in line for line in lines), str(lines))
    page.send("Fetch.continueRequest", {"requestId": request})
    page.send("Fetch.disable")
    check("the duel starts once the package is in", until_screen(page, "duel 100 100"), reading(page))
    check("the duel's bar is gone", page.until("document.getElementById('on-its-way').hidden", DEADLINE),
          "still there")
    lines = [text for _, text in page.console()]
    check("and the console holds nothing", lines == [], str(lines))
    page.close()


def packages_that_do_not_arrive(browser, server):
    for package, button in (("valdrun-menu.", "#action"), ("valdrun-duel.", "#on-its-way-retry")):
        page = browser.new_page()
        mark = page.events_seen()
        held_back(page, package)
        page.navigate(server.url + "valdrun.html?guard=off")
        request = held_request(page, mark)
        if not check("%s is asked for" % package, request is not None, "never asked for"):
            continue
        page.send("Fetch.failRequest", {"requestId": request, "errorReason": "ConnectionFailed"})
        page.send("Fetch.disable")
        check("%s not arriving: the page says so" % package, says(page, NOT_ARRIVED),
              page.evaluate("document.body.innerText"))
        page.click(button)
        check("%s not arriving: trying again brings the menu" % package, until_screen(page, "menu"), "no menu")
        if button == "#on-its-way-retry":
            page.press("Enter")
            check("and the duel", until_screen(page, "duel 100 100"), reading(page))
        page.close()


def manifest_kept_whole(page, folder):
    """The browser takes the manifest without a fault and names its icons, the maskable one
    among them, as page.py listed them; the worker has kept each for the next visit."""
    with open(os.path.join(folder, pagefolder.read_build(folder)["manifest"])) as source:
        listed = [icon["src"] for icon in json.load(source)["icons"]]
    answer = page.send("Page.getAppManifest")
    read = [icon["url"].rsplit("/", 1)[-1] for icon in answer.get("manifest", {}).get("icons", [])]
    check("the browser reads the manifest and its icons", not answer["errors"] and read == listed,
          "%s: %s, listed %s" % (answer["errors"], read, listed))
    kept = page.evaluate("caches.keys().then((names) => Promise.all(names.map((name) => caches.open(name)"
                         ".then((cache) => cache.keys())))).then((all) => all.flat()"
                         ".map((request) => request.url.split('/').pop()))")
    check("the worker keeps each icon", set(listed) <= set(kept), "kept: %s" % kept)


def offline_after_one_visit(browser, work):
    folder = pagefolder.copy(PAGE_DIR, os.path.join(work, "offline"))
    server = chromium.Server(folder)
    page = browser.new_page()
    page.navigate(server.url + "valdrun.html?guard=off")
    check("a first visit shows the menu", until_screen(page, "menu"), "no menu")
    check("the page says it now plays offline", says(page, OFFLINE_READY), "nothing said")
    manifest_kept_whole(page, folder)
    server.close()
    page.navigate(server.url + "valdrun.html?guard=off")
    check("offline: the menu shows", until_screen(page, "menu"), "no menu")
    page.press("o", "p", "p", "Enter")
    check("offline: a duel of computer pilots plays", until_screen(page, "duel"), reading(page))
    page.close()


def make_page(folder, data):
    made = subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "web", "page.py"), WEB_BUILD, folder,
                           "--data", data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if made.returncode != 0:
        raise RuntimeError(made.stdout)
    return pagefolder.read_build(folder)


def rebuilt_page_taken_whole(browser, work):
    folder = os.path.join(work, "rebuilt")
    first = make_page(folder, os.path.join(SOURCE, "data"))
    server = chromium.Server(folder)
    page = browser.new_page()
    page.navigate(server.url + "valdrun.html?guard=off")
    until_screen(page, "menu")
    check("the first build is kept", says(page, OFFLINE_READY), "nothing said")
    # Another build: other settings, so another menu package and version.
    data = os.path.join(work, "data-b")
    shutil.copytree(os.path.join(SOURCE, "data"), data)
    with open(os.path.join(data, "kormo.txt"), "w") as settings:
        settings.write("640 480 0 0 1\n")
    second = make_page(folder, data)
    check("the builds differ", first["version"] != second["version"], first["version"])
    version = "JSON.parse(document.getElementById('build').textContent).version"
    page.navigate(server.url + "valdrun.html?guard=off")
    check("online the new build's page comes", page.evaluate(version) == second["version"], page.evaluate(version))
    check("and shows the menu", until_screen(page, "menu"), "no menu")
    check("the new build is kept in place of the old",
          page.until("caches.keys().then((names) => names.join() === %r)" % ("valdrun-" + second["version"]),
                     DEADLINE), str(page.evaluate("caches.keys()")))
    server.close()
    page.navigate(server.url + "valdrun.html?guard=off")
    check("offline the new build's page comes", page.evaluate(version) == second["version"], page.evaluate(version))
    check("and shows the menu", until_screen(page, "menu"), "no menu")
    files = page.evaluate("performance.getEntriesByType('resource').map((entry) => entry.name.split('/').pop())")
    listed = [second["glue"]["url"], second["wasm"]["url"], second["sounds"]["url"]]
    listed += [p["url"] for p in second["packages"]]
    foreign = [name for name in files if name.startswith("valdrun") and name not in listed
               and not name.endswith((".png", ".webmanifest", "-sw.js"))]
    check("with the new build's files only", not foreign, str(foreign))
    page.close()


def failures_said(browser, server):
    page = browser.new_page()
    page.send("Emulation.setScriptExecutionDisabled", {"value": True})
    page.navigate(server.url + "valdrun.html")
    check("no JavaScript: the page says so", says(page, SAYS["no JavaScript"]), page.evaluate("document.body.innerText"))
    page.close()

    page = browser.new_page()
    page.navigate("file://" + os.path.join(PAGE_DIR, "valdrun.html"))
    check("opened as a file: the page says so", says(page, SAYS["a file"]), page.evaluate(MESSAGE))
    page.close()

    page = browser.new_page()
    page.navigate(server.url + "valdrun.html?guard=off")
    until_screen(page, "menu")
    page.evaluate("setTimeout(() => { throw new Error('a planted fault'); })")
    check("an uncaught error: the page says so", says(page, SAYS["an error"]), page.evaluate(MESSAGE))
    check("naming it", "a planted fault" in page.evaluate(MESSAGE), page.evaluate(MESSAGE))
    page.press("Enter")
    check("and plays again", until_screen(page, "menu"), "no menu")
    page.close()

    plain = chromium.Browser(["--disable-webgl"])
    try:
        page = plain.new_page()
        page.navigate(server.url + "valdrun.html")
        check("no WebGL: the page says so", says(page, SAYS["no WebGL"]), page.evaluate(MESSAGE))
        check("and nothing was thrown", not [line for line in page.console() if line[0] == "exception"],
              str(page.console()))
    finally:
        plain.close()


def main():
    work = tempfile.mkdtemp(prefix="valdrun-start-")
    server = chromium.Server(PAGE_DIR)
    browser = chromium.Browser()
    try:
        for case in (progress_before_the_menu, duel_held_back, packages_that_do_not_arrive, failures_said):
            checks.play(case, browser, server)
        for case in (offline_after_one_visit, rebuilt_page_taken_whole):
            checks.play(case, browser, work)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    return checks.summary()


sys.exit(main())
