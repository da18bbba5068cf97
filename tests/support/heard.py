#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a game played to its sound device, checked against its sound log.

    heard.py LOG RAW DATA

LOG is the game's VALDRUN_SOUND_LOG, RAW what SDL's disk driver wrote (16-bit stereo at
44,100 Hz), DATA the folder of the effects' WAV files. Each effect of the log is looked for by
its waveform in either channel of the output near where the log says it began (the log's
places moved by the silence the device wrote before the mixer's stream began, the same for
all): it must match well there, and no worse than it matches anywhere near (but for where
the same effect begins again). Prints the effects found, one "FRAME FILE" a line in
the order they began, then "muted AT" if M was pressed and "loudest after the mute PEAK";
the faults go to standard error, and the status is 1 when there are any.
"""

import sys
import wave

import numpy

BUFFER = 1024        # samples a buffer of the mixer
SEARCH = 2 * BUFFER  # how far around the logged place the waveform is looked for
COMPARED = 4096      # samples of an effect compared, from its start
LEAD = 8 * BUFFER    # at most this much silence before the mixer's first buffer
ANCHORS = 12         # the effects that find it
NEAR = 8             # samples a found effect may lie from its place: a low sound's best match
                     # under others is broad
MARGIN = 0.15        # how much better than its place an effect may match elsewhere
MATCH = 0.25         # the least correlation of a found effect, under the music and others


def read_log(path):
    effects, muted = [], None
    for line in open(path):
        words = line.split()
        if words[0] == "frame":
            effects.append((int(words[1]), words[2], int(words[4]), int(words[6])))
        elif words[0] == "muted" and muted is None:
            muted = int(words[2])
    return effects, muted


def effect_wave(folder, name, cache={}):
    if name not in cache:
        with wave.open("%s/%s" % (folder, name)) as file:
            samples = numpy.frombuffer(file.readframes(file.getnframes()), "<i2").astype(float)
            cache[name] = samples.reshape(-1, file.getnchannels()).sum(axis=1)[:COMPARED]
    return cache[name]


def likeness(channels, effect, first, count):
    """How alike the output is to the effect begun at each of count places from first: the
    better of the two channels, as a correlation from -1 to 1."""
    best = numpy.full(count, -1.0)
    for output in channels:
        piece = output[first:first + count + len(effect) - 1]
        if len(piece) < count + len(effect) - 1:
            continue
        products = numpy.correlate(piece, effect, "valid")
        energy = numpy.concatenate(([0.0], numpy.cumsum(piece * piece)))
        norms = numpy.sqrt(energy[len(effect):] - energy[:count])
        best = numpy.maximum(best, products / (norms * numpy.linalg.norm(effect) + 1e-9))
    return best


def best_place(channels, effect, near, elsewhere):
    """The start within SEARCH of near where the output is most like the effect, and how
    alike; the places where the same effect begins again are left out, with the half of its
    length around each, where it overlaps itself."""
    first = max(0, near - SEARCH)
    starts = numpy.arange(first, near + SEARCH + 1)
    alike = likeness(channels, effect, first, len(starts))
    for other in elsewhere:
        alike[(numpy.abs(starts - other) < len(effect) // 2) & (starts != near)] = -1.0
    at = int(numpy.argmax(alike))
    return (int(starts[at]), float(alike[at])) if alike[at] > -1.0 else (None, -1.0)


def lead(channels, effects, data):
    """Where the mixer's stream begins in the device's output: SDL writes silence while the
    device waits to start, before the mixer's first buffer. The lead that the first effects
    agree on best."""
    total = numpy.zeros(LEAD + 1)
    for frame, name, asked, began in sorted(effects, key=lambda effect: effect[3])[:ANCHORS]:
        total += likeness(channels, effect_wave(data, name), began, LEAD + 1)
    return int(numpy.argmax(total))


def main(log, raw, data):
    effects, muted = read_log(log)
    stereo = numpy.fromfile(raw, "<i2").reshape(-1, 2).astype(float)
    channels = (stereo[:, 0], stereo[:, 1])
    faults = []
    # An effect asked less than a buffer before M may be cut by it before the mixer takes it,
    # or not, as the threads meet: it is neither heard nor missed.
    if muted is not None:
        effects = [effect for effect in effects if effect[2] < muted - BUFFER]
    shift = lead(channels, effects, data) if effects else 0
    for frame, name, asked, began in sorted(effects, key=lambda effect: effect[3]):
        if began < 0 or began - asked > BUFFER:
            faults.append("%s of frame %d began at %d, asked at %d" % (name, frame, began, asked))
            continue
        again = [other[3] + shift for other in effects if other[1] == name and other[3] != began]
        began += shift
        wave = effect_wave(data, name)
        place, best = best_place(channels, wave, began, again)
        here = float(likeness(channels, wave, began - NEAR, 2 * NEAR + 1).max())
        # A tone matches itself a period away nearly as well: its place need only be as good
        # as the best, within a margin.
        if here < MATCH or here < best - MARGIN:
            faults.append("%s of frame %d is not at %d: alike %.2f there, %.2f at %s" % (name, frame, began, here, best, place))
        print(frame, name)
    if muted is not None:
        print("muted", muted)
        after = stereo[muted + shift + 2 * BUFFER:]
        print("loudest after the mute", int(numpy.abs(after).max()) if len(after) else 0)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
