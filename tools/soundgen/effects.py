# SPDX-License-Identifier: GPL-3.0-or-later
"""The duel's and the menu's effects, each a function giving samples in -1..1 at synth.RATE.

The left ship is cool and clean (sines and triangles, higher), the right one hot and buzzy
(squares and saws, lower), as their colours are; the rest stands apart from both in shape:
a metallic clang, beeps, a rumble, a blip, a rising launch and two jingles.
"""

import numpy as np

import synth
from synth import SAW, SQUARE, TRIANGLE, decay, noise, note, pitch, seconds, shape, sweep, tone


def left_shot():
    n = seconds(0.17)
    freq = sweep(n, 2100.0, 620.0, 0.045)
    body = tone(freq, n) + 0.35 * tone(freq * 1.5, n, TRIANGLE)
    return body * decay(n, 0.05) * shape(n, ((0.0, 0.0), (0.002, 1.0)))


def right_shot():
    n = seconds(0.2)
    freq = sweep(n, 1150.0, 240.0, 0.06)
    body = tone(freq, n, SQUARE) + 0.25 * noise(n, 11) * decay(n, 0.015)
    return body * decay(n, 0.06) * shape(n, ((0.0, 0.0), (0.002, 1.0)))


def left_hit():
    n = seconds(0.3)
    crack = synth.smooth(noise(n, 21), 6) * decay(n, 0.03)
    freq = sweep(n, 1500.0, 420.0, 0.08)
    glass = tone(freq, n) + 0.5 * tone(freq * 2.76, n)
    return synth.saturate(crack * 1.6 + glass * decay(n, 0.09) * 0.8, 3.0)


def right_hit():
    n = seconds(0.32)
    crunch = synth.lowpass(noise(n, 31), sweep(n, 3000.0, 300.0, 0.08)) * decay(n, 0.07)
    freq = sweep(n, 260.0, 60.0, 0.09)
    growl = tone(freq, n, SAW) * decay(n, 0.1)
    return synth.saturate(crunch * 3.0 + growl * 0.7, 4.0)


def bounce():
    n = seconds(0.4)
    # Two hulls meeting: a bell-like clang of partials out of harmony, over a soft thump.
    base = 185.0 * (1.0 + 0.06 * (1.0 - decay(n, 0.05)))
    clang = sum(amplitude * tone(base * ratio, n) * decay(n, ring)
                for ratio, amplitude, ring in ((1.0, 1.0, 0.16), (2.41, 0.6, 0.1),
                                               (3.93, 0.45, 0.07), (5.4, 0.3, 0.05)))
    thump = tone(sweep(n, 140.0, 45.0, 0.04), n) * decay(n, 0.06)
    return synth.saturate(clang + thump * 1.2, 2.0)


def low():
    # Two falling warning beeps, the second lower: something is running out.
    out = np.zeros(seconds(0.34))
    for at, semitones in ((0.0, 10), (0.17, 5)):
        beep = tone(pitch(semitones), seconds(0.12), SQUARE)
        beep *= shape(len(beep), ((0.0, 0.0), (0.003, 1.0), (0.1, 0.8), (0.12, 0.0)))
        synth.place(out, beep, seconds(at))
    return out


def destroyed():
    n = seconds(1.6)
    blast = synth.lowpass(noise(n, 41), sweep(n, 5000.0, 150.0, 0.35)) * decay(n, 0.45)
    rumble = tone(sweep(n, 110.0, 32.0, 0.5), n, TRIANGLE) * decay(n, 0.6)
    sparks = noise(n, 43)
    sparks = sparks * (sparks > 0.97) * decay(n, 0.3)
    return synth.saturate(2.2 * blast + 0.9 * rumble + 0.5 * sparks, 4.0)


def choice():
    out = np.zeros(seconds(0.08))
    synth.place(out, note(pitch(15), 0.04, TRIANGLE, 0.02), 0)
    synth.place(out, note(pitch(22), 0.05, TRIANGLE, 0.02), seconds(0.03))
    return out


def start():
    n = seconds(0.6)
    freq = 200.0 * 2.0 ** (3.0 * shape(n, ((0.0, 0.0), (0.45, 1.0))))
    vibrato = 1.0 + 0.02 * synth.sine_of_phase(np.arange(n) * (18.0 / synth.RATE))
    launch = tone(freq * vibrato, n, synth.SOFT_SAW)
    level = shape(n, ((0.0, 0.0), (0.02, 0.7), (0.45, 1.0), (0.6, 0.0)))
    whoosh = synth.smooth(noise(n, 51), 3) * shape(n, ((0.0, 0.0), (0.4, 0.5), (0.6, 0.0)))
    return launch * level + whoosh


def jingle(steps, ring, partials):
    """Notes (start in seconds, semitones from A4, length) struck one after another."""
    end = max(at + length for at, _, length in steps)
    out = np.zeros(seconds(end))
    for at, semitones, length in steps:
        synth.place(out, note(pitch(semitones), length, partials, ring), seconds(at))
    return out


def win():
    # Up a major arpeggio to a held chord: C E G C, then C E G C E.
    run = [(0.14 * i, s, 0.3) for i, s in enumerate((3, 7, 10, 15))]
    chord = [(0.6, s, 1.5) for s in (3, 7, 10, 15, 19)]
    return synth.mix(jingle(run + chord, 0.5, SQUARE[:4]),
                     0.6 * jingle([(0.0, -21, 0.55), (0.6, -21, 1.5)], 0.6, TRIANGLE))


def draw():
    # Two phrases that answer each other and settle on an open fifth, neither major nor minor.
    phrase = [(0.0, 5, 0.3), (0.18, 3, 0.3), (0.36, 0, 0.45),
              (0.75, 3, 0.3), (0.93, 5, 0.3), (1.11, 0, 0.9), (1.11, -7, 0.9)]
    return synth.mix(jingle(phrase, 0.35, TRIANGLE),
                     0.5 * jingle([(0.0, -19, 0.7), (0.75, -24, 1.3)], 0.5, TRIANGLE))


# Each effect by the name of its file's constant in app/hdatafiles.h.
EFFECTS = {
    "LEFT_SHOT_SOUND_FILE": left_shot,
    "RIGHT_SHOT_SOUND_FILE": right_shot,
    "LEFT_HIT_SOUND_FILE": left_hit,
    "RIGHT_HIT_SOUND_FILE": right_hit,
    "BOUNCE_SOUND_FILE": bounce,
    "LOW_SOUND_FILE": low,
    "DESTROYED_SOUND_FILE": destroyed,
    "CHOICE_SOUND_FILE": choice,
    "START_SOUND_FILE": start,
    "WIN_SOUND_FILE": win,
    "DRAW_SOUND_FILE": draw,
}
