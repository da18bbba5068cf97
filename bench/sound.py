#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the desktop's sound on a duel of two computer pilots, recorded once in a real
window on an Xvfb of its own (o p p Enter, the duel for --seconds, Escape Escape, as
tests/app/test_replay.sh records) and replayed twice off screen in data/:

- with sound, through SDL's disk driver at a real device's pace (a buffer of 1,024 samples
  every 23 ms, written to a file that nobody hears) and VALDRUN_SOUND_LOG: from event to
  sound, the samples from where the stream stood when an effect was asked for to the sample
  it began at (median, 95th percentile, largest), and the buffers mixed late;
- without a sound device (SDL_AUDIODRIVER=none), as fast as the replay goes.

A replay with sound keeps the recorded pace and one without does not, so processor time (user
and system, of the game's process) is compared per second of recorded play. --busy N keeps N
processes spinning meanwhile, for the buffers late on a busy machine. Run by hand, as
docs/performance.md shows; it is no test:

    bench/sound.py [--build build] [--seconds 20] [--busy 0]
"""

import argparse
import multiprocessing
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(SOURCE, "data")
SHOT = os.path.join(SOURCE, "tests", "support", "shot.py")
# platform/desktop/hmixer.h
MIXER_RATE = 44100
MIXER_BUFFER_SAMPLES = 1024
BUFFER_MS = MIXER_BUFFER_SAMPLES * 1000 // MIXER_RATE  # 23, the disk driver's pace
DEADLINE = 120  # seconds for the game to show what is waited for, however busy the machine
ASKED = re.compile(r"^frame (\d+) (\S+) asked (-?\d+) began (-?\d+)$")
LATE = re.compile(r"^buffers (\d+) late (\d+)$")


def until(what, condition):
    end = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > end:
            raise SystemExit("no %s in %d s" % (what, DEADLINE))
        time.sleep(0.2)


def x_server():
    """An Xvfb of its own on the first display that has neither a lock nor a socket, and its
    display, once it listens."""
    number = next(n for n in range(120, 1000) if not any(
        os.path.exists(path % n) for path in ("/tmp/.X%d-lock", "/tmp/.X11-unix/X%d")))
    server = subprocess.Popen(["Xvfb", ":%d" % number, "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    until("X server", lambda: os.path.exists("/tmp/.X11-unix/X%d" % number) or server.poll() is not None)
    if server.poll() is not None:
        raise SystemExit("Xvfb :%d did not start" % number)
    return server, ":%d" % number


def reading(env, window, work):
    """What the game's window shows, as tests/support/shot.py reads it: "menu", "duel L R"..."""
    picture = os.path.join(work, "now.png")
    taken = subprocess.run(["timeout", "-s", "KILL", "60", "import", "-window", window, picture], env=env,
                           stderr=subprocess.DEVNULL).returncode == 0
    if not taken:
        return ""
    return subprocess.run([SHOT, "screen", picture], capture_output=True, text=True).stdout.strip()


def record(build, seconds, work):
    """A recording of o p p Enter, `seconds` of the pilots' duel, and Escape Escape."""
    server, display = x_server()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="none")
    env.pop("SDL_VIDEODRIVER", None)
    recording = os.path.join(work, "pilots.rec")
    game, window = None, []
    said = open(os.path.join(work, "recorded.err"), "w")

    def found():
        if game.poll() is not None:
            raise SystemExit("the game ended: " + open(said.name).read())
        window[:] = subprocess.run(["xdotool", "search", "--all", "--pid", str(game.pid), "--name", "^Valdrun$"],
                                   env=env, capture_output=True, text=True).stdout.split()[:1]
        return window

    def keys(*names):
        subprocess.run(["xdotool", "key"] + list(names), env=env, check=True)

    def shows(start):
        return lambda: reading(env, window[0], work).startswith(start)

    try:
        game = subprocess.Popen([os.path.join(build, "valdrun")], cwd=DATA, stderr=said,
                                env=dict(env, VALDRUN_RECORD=recording))
        until("window", found)
        until("menu", shows("menu"))
        keys("o", "p", "p", "Return")
        until("duel", shows("duel"))
        time.sleep(seconds)
        keys("Escape")
        until("menu after the duel", shows("menu"))
        keys("Escape")
        game.wait(DEADLINE)
    finally:
        if game and game.poll() is None:
            game.kill()
        server.terminate()
        server.wait()
        said.close()
    return recording


def recorded_seconds(recording):
    with open(recording) as lines:
        next(lines)
        return sum(int(line.split()[2]) for line in lines if line.split()[1] == "play") / 1000


def replay(build, recording, env):
    """The recording replayed off screen; its processor seconds (user + system)."""
    game = subprocess.Popen([os.path.join(build, "valdrun")], cwd=DATA, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, SDL_VIDEODRIVER="offscreen", VALDRUN_REPLAY=recording, **env))
    said = game.stderr.read()
    _, status, usage = os.wait4(game.pid, 0)
    game.returncode = os.waitstatus_to_exitcode(status)
    if game.returncode != 0 or "as recorded" not in said:
        raise SystemExit("the replay did not agree with its recording: " + said)
    return usage.ru_utime + usage.ru_stime


def read_log(log):
    """From event to sound, in samples, for every effect begun; the buffers mixed and late."""
    waits, buffers, late = [], None, None
    with open(log) as lines:
        for line in lines:
            effect, end = ASKED.match(line), LATE.match(line)
            if effect and int(effect.group(4)) >= 0:
                waits.append(int(effect.group(4)) - int(effect.group(3)))
            elif end:
                buffers, late = int(end.group(1)), int(end.group(2))
    if buffers is None:
        raise SystemExit("the sound log has no last line: is there sound? " + log)
    return waits, buffers, late


def spin():
    while True:
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--seconds", type=float, default=20, help="of the pilots' duel recorded")
    parser.add_argument("--busy", type=int, default=0, help="processes kept spinning during the replays")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)  # the game runs in data/
    with tempfile.TemporaryDirectory() as work:
        recording = record(args.build, args.seconds, work)
        played = recorded_seconds(recording)
        log = os.path.join(work, "sound.log")
        spinners = [multiprocessing.Process(target=spin, daemon=True) for _ in range(args.busy)]
        for spinner in spinners:
            spinner.start()
        try:
            heard = replay(args.build, recording, {
                "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(work, "stream.raw"),
                "SDL_DISKAUDIODELAY": str(BUFFER_MS), "VALDRUN_SOUND_LOG": log})
            silent = replay(args.build, recording, {"SDL_AUDIODRIVER": "none"})
        finally:
            for spinner in spinners:
                spinner.terminate()
        waits, buffers, late = read_log(log)
    if not waits:
        raise SystemExit("no effect was heard")
    ms = 1000 / MIXER_RATE
    p95 = statistics.quantiles(waits, n=20)[-1] if len(waits) > 1 else waits[0]
    print("recorded play: %.1f s (a duel of %.0f s), %d processes spinning" % (played, args.seconds, args.busy))
    print("effects begun: %d" % len(waits))
    for name, value in (("median", statistics.median(waits)), ("95th percentile", p95), ("largest", max(waits))):
        print("event to sound, %s: %.0f samples, %.1f ms" % (name, value, value * ms))
    print("buffers mixed: %d, late: %d" % (buffers, late))
    print("processor time per recorded second: %.1f ms with sound, %.1f ms without (%+.1f ms)"
          % (1000 * heard / played, 1000 * silent / played, 1000 * (heard - silent) / played))
    return 0


if __name__ == "__main__":
    sys.exit(main())
