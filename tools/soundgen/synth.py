# SPDX-License-Identifier: GPL-3.0-or-later
"""The few pieces every sound is built from: oscillators, noise, envelopes, a filter.

Every sample must come out the same on every machine, so the arrays see only + - * /, exact
steps (indexing, comparison, rounding, running sums) and tables. Sines and exponentials are
taken from Python's scalar math into a table once; numpy's own sin and exp are never used,
as their vectorised code differs from one CPU to another.
"""

import functools
import math

import numpy as np

RATE = 44100                      # samples a second, every file
TABLE_SIZE = 8192                 # entries of a wave table, one cycle
HARMONICS_CUT = 0.45 * RATE       # no partial above this: it would fold back as noise
A4 = 440.0                        # hertz; pitches are counted in semitones from it
RELEASE = 0.015                   # seconds a note takes to fall silent, so that it does not click


def seconds(time):
    """The number of samples in `time` seconds."""
    return int(round(time * RATE))


def _sine():
    return np.array([math.sin(2.0 * math.pi * i / TABLE_SIZE) for i in range(TABLE_SIZE + 1)])


SINE = _sine()


@functools.lru_cache(maxsize=None)
def wavetable(partials):
    """One cycle of a sum of harmonics (number, amplitude), from the sine table by index."""
    steps = np.arange(TABLE_SIZE + 1)
    table = np.zeros(TABLE_SIZE + 1)
    for number, amplitude in partials:
        table += amplitude * SINE[steps * number % TABLE_SIZE]
    table.flags.writeable = False
    return table


def lookup(table, phase):
    """A table's cycle at phases in cycles, not negative, interpolated between entries."""
    index = (phase - phase.astype(np.int64)) * TABLE_SIZE
    whole = index.astype(np.int64)
    frac = index - whole
    below = table[whole]
    return below + frac * (table[whole + 1] - below)


def sine_of_phase(phase):
    """sin(2 pi phase) for phases in cycles, not negative."""
    return lookup(SINE, phase)


def phase_of(freq, n):
    """The phase in cycles of n samples at freq hertz, a number or an array of n."""
    if np.isscalar(freq):
        return np.arange(n) * (freq / RATE)
    return np.cumsum(freq) / RATE


def tone(freq, n, partials=((1, 1.0),)):
    """A sum of harmonics (number, amplitude) of freq; those above HARMONICS_CUT are left out."""
    top = freq if np.isscalar(freq) else float(np.max(freq))
    kept = tuple(p for p in partials if p[0] * top < HARMONICS_CUT)
    return lookup(wavetable(kept), phase_of(freq, n))


# Harmonic recipes: a saw has every harmonic at 1/k, a square the odd ones, a triangle the odd
# ones at 1/k squared with alternate signs.
SAW = tuple((k, 1.0 / k) for k in range(1, 24))
SQUARE = tuple((k, 1.0 / k) for k in range(1, 24, 2))
TRIANGLE = tuple((k, (1.0 if k % 4 == 1 else -1.0) / (k * k)) for k in range(1, 12, 2))
SOFT_SAW = tuple((k, 1.0 / k) for k in range(1, 7))


def noise(n, seed):
    """White noise in -1..1 from a hash of the sample's number: the same for a seed anywhere."""
    x = np.arange(n, dtype=np.uint64) + np.uint64(seed * 0x9E3779B9 + 1)
    for shift, factor in ((33, 0xFF51AFD7ED558CCD), (33, 0xC4CEB9FE1A85EC53)):
        x ^= x >> np.uint64(shift)
        x *= np.uint64(factor)
    x ^= x >> np.uint64(33)
    return (x >> np.uint64(11)).astype(np.float64) * (2.0 / 2.0 ** 53) - 1.0


@functools.lru_cache(maxsize=None)
def decay(n, time):
    """An exponential fall from 1 that loses 1/e every `time` seconds; kept, and read-only."""
    ratio = math.exp(-1.0 / (time * RATE))
    values = np.array([ratio ** i for i in range(n)])
    values.flags.writeable = False
    return values


def shape(n, points):
    """A piecewise-straight envelope through (seconds, level) points, held after the last."""
    times = [p[0] * RATE for p in points]
    return np.interp(np.arange(n), times, [p[1] for p in points])


def sweep(n, start, end, time):
    """A frequency gliding from start to end hertz, most of the way in `time` seconds."""
    return end + (start - end) * decay(n, time)


def lowpass(signal, cutoff):
    """A one-pole low-pass at cutoff hertz (a number, or an array a sample)."""
    cut = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), signal.shape)
    gains = [1.0 - math.exp(-2.0 * math.pi * c / RATE) for c in cut.tolist()]
    out = [0.0] * len(signal)
    state = 0.0
    for i, (x, g) in enumerate(zip(signal.tolist(), gains)):
        state += g * (x - state)
        out[i] = state
    return np.array(out)


def smooth(signal, width):
    """A running mean over width samples: a cheap low-pass for noise."""
    total = np.concatenate(([0.0], np.cumsum(signal)))
    padded = np.concatenate((total, np.full(width, total[-1])))
    return (padded[width:width + len(signal)] - total[:len(signal)]) / width


def pitch(semitones):
    """The equal-tempered pitch, hertz, so many semitones from A4."""
    return A4 * 2.0 ** (semitones / 12.0)


def note(freq, length, partials, ring, attack=0.004):
    """A struck note: a quick rise, then a fall losing 1/e each `ring` seconds, then RELEASE."""
    n = seconds(length)
    level = shape(n, ((0.0, 0.0), (attack, 1.0), (length - RELEASE, 1.0), (length, 0.0)))
    return tone(freq, n, partials) * decay(n, ring) * level


def place(out, sound, at, wrap=False):
    """Adds sound into out from sample `at`; past the end it is cut, or wrapped to the start."""
    end = min(len(out), at + len(sound))
    out[at:end] += sound[:end - at]
    rest = sound[end - at:]
    while wrap and len(rest):
        out[:len(rest)] += rest[:len(out)]
        rest = rest[len(out):]


def mix(*sounds):
    """Sounds played together from their first samples, as long as the longest."""
    out = np.zeros(max(len(sound) for sound in sounds))
    for sound in sounds:
        out[:len(sound)] += sound
    return out


def saturate(signal, drive):
    """signal driven into a soft limit, x / (1 + |x|): louder for its peak, and rougher."""
    driven = normalise(signal, drive)
    return driven / (1.0 + np.abs(driven))


def fade_out(signal, length):
    """signal falling straight to silence over its last `length` seconds."""
    n = min(len(signal), seconds(length))
    out = signal.copy()
    out[len(out) - n:] *= (n - np.arange(n)) / n
    return out


def normalise(signal, peak):
    """signal scaled so that its largest magnitude is `peak`."""
    return signal * (peak / float(np.max(np.abs(signal))))
