# SPDX-License-Identifier: GPL-3.0-or-later
"""A headless Chromium driven through the DevTools protocol over a pipe, for the tests and the
benchmark of the game's page: pages to open, keys to press, screenshots, and every line the
page's console and the browser's log receive. Debian's chromium, nothing from outside.

Chromium runs with a profile of its own, off the network (it reaches only the page's server on
127.0.0.1), and draws WebGL with SwiftShader, its software renderer. A page that breaks the
Content-Security-Policy its server sends fails the test: closing the browser raises
PolicyViolation.

    browser = Browser()
    page = browser.new_page()
    page.navigate(server.url + "valdrun.html")
    page.press("o", "Enter")
    page.until_frames(3)
    page.screenshot("menu.png")
    browser.close()
"""

import base64
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
import serve  # noqa: E402

CHROMIUM = os.environ.get("VALDRUN_CHROMIUM", "/usr/bin/chromium")

# Off the network but for the page, with WebGL drawn in software by SwiftShader in Chromium's
# GPU process. Without that process (--disable-gpu) the compositor reads each picture back from
# WebGL and warns of it in the page's console.
FLAGS = [
    "--headless", "--no-sandbox", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--mute-audio",
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--window-size=1024,768", "--remote-debugging-pipe",
]

# Keys as a keyboard sends them: DOM key, code, key code and location, and the text typed.
KEYS = {
    "Enter": ("Enter", "Enter", 13, 0, "\r"),
    "Escape": ("Escape", "Escape", 27, 0, ""),
    "F1": ("F1", "F1", 112, 0, ""),
    "F5": ("F5", "F5", 116, 0, ""),
    "Space": (" ", "Space", 32, 0, " "),
    "Tab": ("Tab", "Tab", 9, 0, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, 0, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, 0, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, 0, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, 0, ""),
    "ControlLeft": ("Control", "ControlLeft", 17, 1, ""),
    "ControlRight": ("Control", "ControlRight", 17, 2, ""),
}
for letter in "abcdefghijklmnopqrstuvwxyz":
    KEYS[letter] = (letter, "Key" + letter.upper(), ord(letter.upper()), 0, letter)


# Counts the pictures the page has drawn: every frame in which the browser's animation frames
# ran callbacks, with the time from the start of the navigation (performance.now()) at which
# the frame's last callback ended. A game's frame loop draws in these callbacks; a hidden tab
# gets none.
COUNT_FRAMES = """
window.framesShown = [];
const requestFrame = window.requestAnimationFrame.bind(window);
let lastFrame = null;
window.requestAnimationFrame = function(callback) {
    return requestFrame(function(time) {
        callback(time);
        if (time === lastFrame) {
            window.framesShown[window.framesShown.length - 1] = performance.now();
        } else {
            lastFrame = time;
            window.framesShown.push(performance.now());
        }
    });
};
"""


# A clock that a test can hold still: while held, Date.now() and performance.now() (which the
# game's clock reads) stand at the moment they were held, and once released they go on from
# there, the held time left out. A game that draws only when its clock has moved then stands
# still.
HOLD_CLOCK = """
(() => {
    const clocks = [[Date, Date.now.bind(Date)], [performance, performance.now.bind(performance)]];
    let heldAt = null;  // of each clock
    let left = [0, 0];
    window.pageClock = {
        hold() { if (heldAt === null) heldAt = clocks.map(([, now]) => now()); },
        release() {
            if (heldAt !== null) {
                left = clocks.map(([, now], i) => left[i] + now() - heldAt[i]);
                heldAt = null;
            }
        },
    };
    clocks.forEach(([owner, now], i) => {
        owner.now = function() { return (heldAt === null ? now() : heldAt[i]) - left[i]; };
    });
})();
"""


# A tap on a page's sound: an AudioWorklet fed by the node `%(node)s` of the AudioContext
# `%(context)s` that notes, in window.heard, each render quantum with a sample louder than 0.01:
# [its start on the context's clock, the left channel's peak, the right one's].
SOUND_TAP = r"""
(async () => {
    const context = %(context)s;
    const code = `registerProcessor('tap', class extends AudioWorkletProcessor {
        process([input]) {
            const peaks = [0, 1].map((c) => (input[c] || input[0] || []).reduce((m, v) => Math.max(m, Math.abs(v)), 0));
            if (Math.max(...peaks) > 0.01)
                this.port.postMessage([currentTime, ...peaks]);
            return true;
        }
    });`;
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})));
    const tap = new AudioWorkletNode(context, 'tap', {channelCount: 2, channelCountMode: 'explicit'});
    window.heard = [];
    tap.port.onmessage = (event) => heard.push(event.data);
    %(node)s.connect(tap);
    return true;
})()
"""

CTRL_MODIFIER = 2  # Input.dispatchKeyEvent's modifiers: Ctrl


class DevToolsError(Exception):
    pass


class PolicyViolation(AssertionError):
    """A page did what its Content-Security-Policy forbids: the page, or the policy its server
    made for it, is wrong."""


class Server(serve.PageServer):
    """Serves a page folder on 127.0.0.1 as tools/web/serve.py serves it to players, on a port
    of its own, from a thread; close() stops it."""

    def __init__(self, folder, bind="127.0.0.1"):
        super().__init__(folder, bind=bind)
        self.start()


class Browser:
    """One Chromium, with flags beside FLAGS, its command after prefix (another network, say);
    close() ends it and removes its profile."""

    def __init__(self, flags=(), prefix=()):
        self.profile = tempfile.mkdtemp(prefix="valdrun-chromium-")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()

        def pipes_as_devtools_expects():  # fd 3 to read commands from, fd 4 to reply on
            # Either pipe may itself be fd 3 or 4: both move out of the way first.
            commands = fcntl.fcntl(commands_read, fcntl.F_DUPFD, 10)
            replies = fcntl.fcntl(replies_write, fcntl.F_DUPFD, 10)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [*prefix, CHROMIUM, *FLAGS, *flags, "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, close_fds=False,
            preexec_fn=pipes_as_devtools_expects)
        os.close(commands_read)
        os.close(replies_write)
        self._next_id = 0
        self._lock = threading.Condition()
        self._results = {}
        self.events = []  # every event, in order: (session, method, params)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            data = os.read(self._replies, 65536)
            if not data:
                break
            buffer += data
            *messages, buffer = buffer.split(b"\0")
            for raw in messages:
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._results[message["id"]] = message
                    else:
                        self.events.append((message.get("sessionId"), message["method"],
                                            message.get("params", {})))
                    self._lock.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        return self.answer(self.ask(method, params, session), method, timeout)

    def ask(self, method, params=None, session=None):
        """Sends a command without waiting; answer() takes its answer."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        return ident

    def answered(self, ident):
        with self._lock:
            return ident in self._results

    def answer(self, ident, method, timeout=60):
        with self._lock:
            if not self._lock.wait_for(lambda: ident in self._results, timeout):
                raise DevToolsError("no answer to %s in %d s" % (method, timeout))
            reply = self._results.pop(ident)
        if "error" in reply:
            raise DevToolsError("%s: %s" % (method, reply["error"]))
        return reply["result"]

    def wait_for_event(self, matches, timeout, since=0):
        """The first event (session, method, params) from the since'th on that matches, or
        None after timeout s."""
        with self._lock:
            found = []

            def seen():
                found[:] = [e for e in self.events[since:] if matches(*e)]
                return bool(found)

            self._lock.wait_for(seen, timeout)
            return found[0] if found else None

    def new_page(self):
        """A tab in a window of its own, which can be minimised alone."""
        target = self.send("Target.createTarget", {"url": "about:blank", "newWindow": True})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session)

    def violations(self):
        """What the pages did against their Content-Security-Policy, in the browser's words."""
        with self._lock:
            return [params["entry"]["text"] for _, method, params in self.events
                    if method == "Log.entryAdded" and params["entry"].get("source") == "security"
                    and "Content Security Policy" in params["entry"]["text"]]

    def close(self):
        """Ends the browser; raises PolicyViolation, failing the test, if a page broke its
        Content-Security-Policy."""
        violations = self.violations()
        try:
            self.send("Browser.close", timeout=10)
            self.process.wait(timeout=30)
        except (DevToolsError, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
        if violations:
            raise PolicyViolation("\n".join(violations))


class Page:
    """A tab: its console and log are recorded from the start."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        for script in (COUNT_FRAMES, HOLD_CLOCK):
            self.send("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        self.window = browser.send("Browser.getWindowForTarget", {"targetId": target})["windowId"]

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url, timeout=60, wait=True):
        """Opens the url and waits for its load event (its scripts may still be starting), or
        only for the navigation to start when wait is False. A game still running in the tab
        asks whether to leave it: the answer is yes."""
        already = len(self.browser.events)
        ident = self.browser.ask("Page.navigate", {"url": url}, self.session)
        end = time.monotonic() + timeout
        while not self.browser.answered(ident):
            question = self.dialog(already, 0.1)
            if question is not None and question["type"] == "beforeunload":
                self.answer_dialog(True)
                already = len(self.browser.events)
            if time.monotonic() > end:
                raise DevToolsError("%s did not start to load in %d s" % (url, timeout))
        self.browser.answer(ident, "Page.navigate")
        if wait and not self.browser.wait_for_event(
                lambda session, method, _: session == self.session and method == "Page.loadEventFired",
                timeout, already):
            raise DevToolsError("%s did not load in %d s" % (url, timeout))

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def until(self, expression, timeout):
        """Waits until the expression is true in the page; False when the time runs out."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.evaluate(expression):
                return True
            time.sleep(0.05)
        return False

    def frames(self):
        """How many pictures the page has drawn since it was opened."""
        return self.evaluate("window.framesShown.length")

    def first_frame_ms(self):
        """Milliseconds from the start of the navigation to the end of the first picture."""
        return self.evaluate("window.framesShown[0]")

    def until_frames(self, count, timeout=60):
        """Waits until the page has drawn count more pictures: whatever a key did in the
        frame that took it shows by then."""
        target = self.frames() + count
        return self.until("window.framesShown.length >= %d" % target, timeout)

    def hold_clock(self):
        self.evaluate("pageClock.hold()")

    def release_clock(self):
        self.evaluate("pageClock.release()")

    def set_window(self, state):
        """"minimized" hides the tab as a player's minimised window does; "normal" shows it."""
        self.browser.send("Browser.setWindowBounds", {"windowId": self.window,
                                                      "bounds": {"windowState": state}})

    def key(self, name, down=True, repeat=False, ctrl=False):
        """A key going down or up; ctrl: with Ctrl held, as the browser sees a chord."""
        key, code, key_code, location, text = KEYS[name]
        params = {"type": ("keyDown" if text and not ctrl else "rawKeyDown") if down else "keyUp",
                  "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                  "nativeVirtualKeyCode": key_code, "location": location, "autoRepeat": repeat,
                  "modifiers": CTRL_MODIFIER if ctrl else 0}
        if down and text and not ctrl:
            params["text"] = text
        self.send("Input.dispatchKeyEvent", params)

    def press(self, *names):
        for name in names:
            self.key(name, True)
            self.key(name, False)

    def click(self, selector):
        """A mouse's click in the middle of the element."""
        x, y = self.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                             " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def tap(self, selector):
        """A finger's tap in the middle of the element, on a page that emulates a touch screen
        (Emulation.setTouchEmulationEnabled)."""
        x, y = self.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                             " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % selector)
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def tap_sound(self, context, node):
        """Listens to what the node (a JavaScript expression) of the AudioContext context
        sends on: window.heard (SOUND_TAP)."""
        return self.evaluate(SOUND_TAP % {"context": context, "node": node})

    def throttle(self, latency_ms, down_bytes_per_s, up_bytes_per_s):
        """The network as slow as given for this tab; throttle(0, -1, -1) undoes it."""
        self.send("Network.enable")
        self.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": latency_ms, "downloadThroughput": down_bytes_per_s,
            "uploadThroughput": up_bytes_per_s})

    def events_seen(self):
        """A mark for dialog(): how many events the browser has sent so far."""
        return len(self.browser.events)

    def dialog(self, since, timeout):
        """The dialog the page opened after the mark since ({"type": "beforeunload", ...}), or
        None when none opened within timeout s."""
        found = self.browser.wait_for_event(
            lambda session, method, _: session == self.session and method == "Page.javascriptDialogOpening",
            timeout, since)
        return found[2] if found else None

    def answer_dialog(self, accept):
        """Answers the open dialog: for a question about leaving the page, accept leaves."""
        self.send("Page.handleJavaScriptDialog", {"accept": accept})

    def png(self, selector="#canvas"):
        """A PNG of the element, as the page shows it."""
        box = self.evaluate("(() => { const r = document.querySelector('%s').getBoundingClientRect();"
                            " return [r.x, r.y, r.width, r.height]; })()" % selector)
        data = self.send("Page.captureScreenshot", {
            "format": "png", "clip": {"x": box[0], "y": box[1], "width": box[2],
                                      "height": box[3], "scale": 1}})["data"]
        return base64.b64decode(data)

    def screenshot(self, path, selector="#canvas"):
        with open(path, "wb") as out:
            out.write(self.png(selector))

    def console(self):
        """Every line of the page's console and of the browser's log for this page, in order:
        (level, text)."""
        lines = []
        for session, method, params in list(self.browser.events):
            if session != self.session:
                continue
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
                lines.append((params["type"], text))
            elif method == "Runtime.exceptionThrown":
                lines.append(("exception", params["exceptionDetails"].get("exception", {})
                              .get("description", params["exceptionDetails"].get("text"))))
            elif method == "Log.entryAdded":
                entry = params["entry"]
                where = " (%s)" % entry["url"] if entry.get("url") else ""
                lines.append((entry["level"], entry["text"] + where))
        return lines
