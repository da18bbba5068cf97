# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks for the Python tests of the real programs: each check prints its failure at once
and counts, and every wait is for a condition with a deadline, never for a fixed time.

    checks = Checklist()
    checks.check("the menu shows", until(lambda: game.says("menu")), game.last)
    sys.exit(checks.summary())
"""

import time


class Checklist:
    def __init__(self):
        self.passes = 0
        self.failures = 0
        self.started = time.monotonic()

    def check(self, name, ok, detail=""):
        """Counts the check; prints its name and detail when it fails. Returns ok."""
        if ok:
            self.passes += 1
        else:
            self.failures += 1
            print("FAIL: %s: %s" % (name, detail), flush=True)
        return ok

    def play(self, case, *arguments):
        """Runs one case of a test, and says how long the test has taken when it is over. A
        case that breaks off (the program went away, or stopped answering) fails; False then."""
        name = case.__name__.replace("_", " ")
        try:
            case(*arguments)
            broken = False
        except Exception as error:
            broken = not self.check(name, False, "broken off: %r" % error)
        print("done in %.0f s: %s" % (time.monotonic() - self.started, name), flush=True)
        return not broken

    def summary(self):
        """Prints the counts; the exit status of the test."""
        print("%d passed, %d failed" % (self.passes, self.failures))
        return 0 if self.failures == 0 else 1


def until(condition, timeout):
    """Asks again and again until condition() is true; False when the time has run out."""
    end = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
