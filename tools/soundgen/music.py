# SPDX-License-Identifier: GPL-3.0-or-later
"""The menu's and the duel's music: loops of whole bars, each a function giving samples.

A loop is rendered into a buffer of exactly its bars; what rings on past the end (a note's
tail, an echo) is wrapped into the start, so the last sample leads into the first as any
sample leads into the next. Tempos are chosen so that a beat is a whole number of samples.
"""

import functools

import numpy as np

import synth
from synth import SOFT_SAW, SQUARE, TRIANGLE, decay, noise, pitch, seconds, shape, tone

BEATS_A_BAR = 4


def kept(make):
    """make, its sounds kept by their arguments: a loop plays the same ones again and again."""
    @functools.lru_cache(maxsize=None)
    def keep(*args):
        sound = make(*args)
        sound.flags.writeable = False
        return sound
    return keep


@kept
def struck(semitones, length, partials, ring):
    """synth.note by semitones from A4."""
    return synth.note(pitch(semitones), length, partials, ring)


@kept
def pad(semitones, length):
    """A slow swell of two soft saws a little out of tune with each other."""
    n = seconds(length)
    freq = pitch(semitones)
    body = tone(freq * 0.997, n, SOFT_SAW) + tone(freq * 1.003, n, SOFT_SAW)
    return body * shape(n, ((0.0, 0.0), (0.4, 1.0), (length - 0.3, 0.8), (length, 0.0)))


@kept
def kick():
    n = seconds(0.25)
    return tone(synth.sweep(n, 160.0, 45.0, 0.03), n) * decay(n, 0.09)


@kept
def snare():
    n = seconds(0.2)
    return synth.smooth(noise(n, 61), 2) * decay(n, 0.06) + 0.6 * tone(190.0, n) * decay(n, 0.04)


@kept
def hat(seed=71):
    n = seconds(0.05)
    hiss = noise(n, seed)
    return (hiss - synth.smooth(hiss, 4)) * decay(n, 0.018)


class Loop:
    """A loop of whole bars at a tempo; sounds are placed by beat, their tails wrapped.

    Sounds go dry, or wet: through an echo (the bass and drums stay dry, or they blur)."""

    def __init__(self, bpm, bars):
        self.beat = int(synth.RATE * 60 // bpm)
        if self.beat * bpm != synth.RATE * 60:
            raise ValueError("at %g beats a minute a beat is not a whole number of samples" % bpm)
        self.bar_length = self.beat * BEATS_A_BAR
        self.dry = np.zeros(self.bar_length * bars)
        self.wet = np.zeros(self.bar_length * bars)
        self.seconds_a_beat = self.beat / synth.RATE

    def add(self, sound, bar, beat, gain=1.0, wet=False):
        synth.place(self.wet if wet else self.dry, sound * gain,
                    bar * self.bar_length + int(beat * self.beat), wrap=True)

    def phrase(self, bar, notes, partials, ring, gain, wet=True):
        """(beat, semitones, beats) of a bar struck in turn."""
        for beat, semitones, beats in notes:
            length = beats * self.seconds_a_beat
            self.add(struck(semitones, length, partials, ring), bar, beat, gain, wet)

    def mix(self, delay_beats, feedback, repeats):
        """Dry and wet together, the echo of the wet wrapping around as the tails do."""
        shift = int(delay_beats * self.beat)
        out = self.dry + self.wet
        for k in range(1, repeats + 1):
            out += feedback ** k * np.roll(self.wet, shift * k)
        return out


# The menu: A minor, calm, a bell arpeggio over a pad, a tune for the last two phrases.
MENU_BPM = 105
MENU_CHORDS = [  # (bass, pad voicing), semitones from A4, one a bar
    (-24, (-12, -9, -5)), (-28, (-16, -12, -9)), (-21, (-9, -5, -2)), (-26, (-14, -10, -7)),
    (-24, (-12, -9, -5)), (-28, (-16, -12, -9)), (-19, (-7, -4, 0)), (-29, (-17, -13, -10)),
]
MENU_ARPEGGIO = (0, 1, 2, 3, 2, 1, 0, 1)  # chord tones an eighth each; 3 is the root up an octave
MENU_TUNE = [
    [(0, 7, 1.5), (1.5, 3, 0.5), (2, 0, 2)],
    [(0, 8, 1.5), (1.5, 7, 0.5), (2, 3, 2)],
    [(0, 7, 1), (1, 10, 1), (2, 7, 1), (3, 3, 1)],
    [(0, 2, 2), (2, 5, 2)],
    [(0, 12, 1.5), (1.5, 10, 0.5), (2, 7, 2)],
    [(0, 8, 1), (1, 7, 1), (2, 3, 1), (3, 0, 1)],
    [(0, 5, 2), (2, 0, 1), (3, 3, 1)],
    [(0, 2, 1), (1, -1, 1), (2, -5, 2)],
]
MENU_PHRASES = 3


def menu_theme():
    bars = len(MENU_CHORDS)
    loop = Loop(MENU_BPM, bars * MENU_PHRASES)
    bar_seconds = loop.bar_length / synth.RATE
    for phrase in range(MENU_PHRASES):
        for i, (bass, voicing) in enumerate(MENU_CHORDS):
            bar = phrase * bars + i
            for semitones in voicing:
                loop.add(pad(semitones, bar_seconds + 0.3), bar, 0, 0.12)
            loop.phrase(bar, [(0, bass, 2), (2, bass, 1.5), (3.5, bass + 12, 0.5)],
                        TRIANGLE, 0.5, 0.7, wet=False)
            tones = voicing + (voicing[0] + 12,)
            loop.phrase(bar, [(0.5 * k, tones[t] + 12, 0.5) for k, t in enumerate(MENU_ARPEGGIO)],
                        TRIANGLE, 0.15, 0.3)
            if phrase:
                loop.phrase(bar, MENU_TUNE[i], SQUARE[:3], 0.4, 0.35)
            if phrase == MENU_PHRASES - 1:
                for eighth in range(8):
                    loop.add(hat(73 + eighth % 2), bar, 0.5 * eighth, 0.25 + 0.15 * (eighth % 2))
    return loop.mix(0.75, 0.3, repeats=3)


# The duel: E minor, driving; a sixteenth-note bass, drums, a lead, then arpeggios.
DUEL_BPM = 140
DUEL_CHORDS = [  # (bass, chord tones), one a bar
    (-29, (7, 10, 14)), (-29, (7, 10, 14)), (-33, (3, 7, 10)), (-31, (5, 9, 12)),
    (-29, (7, 10, 14)), (-29, (7, 10, 14)), (-33, (3, 7, 10)), (-34, (2, 6, 9)),
]
DUEL_BASS = (0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 10, 0, 7, 12)  # sixteenths, over the root
DUEL_LEAD = [
    [(0, 7, 0.5), (0.5, 10, 0.5), (1, 14, 1), (2, 12, 0.5), (2.5, 10, 0.5), (3, 7, 1)],
    [(0, 10, 1.5), (1.5, 12, 0.5), (2, 14, 2)],
    [(0, 15, 1), (1, 14, 0.5), (1.5, 10, 0.5), (2, 7, 2)],
    [(0, 9, 1), (1, 12, 1), (2, 17, 2)],
    [(0, 7, 0.5), (0.5, 10, 0.5), (1, 14, 1), (2, 12, 0.5), (2.5, 10, 0.5), (3, 7, 1)],
    [(0, 19, 1.5), (1.5, 17, 0.5), (2, 14, 2)],
    [(0, 15, 1), (1, 14, 1), (2, 10, 1), (3, 7, 1)],
    [(0, 6, 2), (2, 9, 1), (3, 6, 1)],
]
# Sections in order: (bars of the intro, with drums, with the lead, with arpeggios).
DUEL_SECTIONS = [("intro", 4), ("drums", 8), ("lead", 8), ("arpeggio", 8)]
DUEL_LAYERS = {"intro": set(), "drums": {"drums"}, "lead": {"drums", "lead"},
               "arpeggio": {"drums", "arpeggio"}}


def duel_bar(loop, bar, chord, layers):
    bass, tones = DUEL_CHORDS[chord]
    sixteenth = loop.seconds_a_beat / 4
    for step, offset in enumerate(DUEL_BASS):
        accent = 1.0 if step % 4 == 0 else 0.7
        loop.add(struck(bass + offset, sixteenth, SOFT_SAW, 0.06), bar, step / 4, 0.5 * accent)
    for eighth in range(8):
        loop.add(hat(71 + eighth % 3), bar, eighth / 2, 0.6 if eighth % 2 else 0.35)
    if "drums" in layers:
        for beat in (0, 1, 2, 2.75, 3):
            loop.add(kick(), bar, beat, 0.9)
        for beat in (1, 3):
            loop.add(snare(), bar, beat, 0.5)
    if "lead" in layers:
        loop.phrase(bar, DUEL_LEAD[chord], SQUARE[:5], 0.3, 0.3)
    if "arpeggio" in layers:
        arpeggio = [(k / 4, tones[k % 3] + 12 * (k // 6 % 2), 0.25) for k in range(16)]
        loop.phrase(bar, arpeggio, TRIANGLE, 0.08, 0.25)


def duel_theme():
    loop = Loop(DUEL_BPM, sum(bars for _, bars in DUEL_SECTIONS))
    bar = 0
    for section, bars in DUEL_SECTIONS:
        for i in range(bars):
            duel_bar(loop, bar, i % len(DUEL_CHORDS), DUEL_LAYERS[section])
            bar += 1
    return loop.mix(0.75, 0.25, repeats=2)


# Each theme by the name of its file's constant in app/hdatafiles.h.
THEMES = {
    "MENU_MUSIC_FILE": menu_theme,
    "DUEL_MUSIC_FILE": duel_theme,
}
