#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the sounds of a data folder; prints each fault, exits 1 on any.

    tools/soundgen/check.py [--levels] [DATA_DIR]

With --levels it also prints each sound's peak and RMS, as docs/sound.md gives them.

Every sound the game names (SOUND_EFFECT_FILES and MUSIC_FILES of app/hdatafiles.h) must be
there: effects as 16-bit PCM WAV at 44,100 Hz, no longer than their parts in a duel allow;
music as Ogg Vorbis at 44,100 Hz, loops of at least MUSIC_SECONDS that join without a click
(the step from the last sample to the first no larger than the largest step inside), all of
it within MUSIC_BYTES. Nothing may peak above PEAK_DB, the music as oggdec decodes it, and
every effect must stand EFFECT_OVER_MUSIC_DB above the loudest music (pcm.active_rms). No two
effects may be ALIKE: the game's tests find each in a mix by its waveform.
"""

import os
import struct
import subprocess
import sys
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tools", "artgen"))

import game  # noqa: E402
import pcm  # noqa: E402

RATE = 44100
PEAK_DB = -1.0
EFFECT_OVER_MUSIC_DB = 8.0
MUSIC_SECONDS = 45.0
MUSIC_BYTES = 600 * 1000
ALIKE = 0.6  # the normalised cross-correlation from which two effects count as one
# The longest each effect may last, seconds, by its constant in app/hdatafiles.h: a shot and
# a hit come many times a second in a duel, the jingles play over a still picture.
LONGEST = {
    "LEFT_SHOT_SOUND_FILE": 0.25, "RIGHT_SHOT_SOUND_FILE": 0.25,
    "LEFT_HIT_SOUND_FILE": 0.35, "RIGHT_HIT_SOUND_FILE": 0.35,
    "BOUNCE_SOUND_FILE": 0.5, "LOW_SOUND_FILE": 0.6, "DESTROYED_SOUND_FILE": 2.5,
    "CHOICE_SOUND_FILE": 0.15, "START_SOUND_FILE": 1.0,
    "WIN_SOUND_FILE": 3.0, "DRAW_SOUND_FILE": 3.0,
}


def vorbis_rate(path):
    """The sample rate in an Ogg Vorbis file's first packet, or None if it does not start so."""
    with open(path, "rb") as source:
        head = source.read(27 + 255 + 30)
    if len(head) < 27 or head[:4] != b"OggS":
        return None
    packet = 27 + head[26]
    if head[packet:packet + 7] != b"\x01vorbis" or len(head) < packet + 16:
        return None
    return struct.unpack("<I", head[packet + 12:packet + 16])[0]


def check_effect(path, longest, faults):
    """The effect's samples, or None when it cannot be read as the game needs it."""
    name = os.path.basename(path)
    try:
        samples, rate, bits, _ = pcm.read_wav(path)
    except (wave.Error, EOFError) as error:
        faults.append("%s: not a PCM WAV file (%s)" % (name, error))
        return None
    if bits != 16 or rate != RATE:
        faults.append("%s: not 16-bit at %d Hz (%d-bit at %d Hz)" % (name, RATE, bits, rate))
        return None
    if samples.shape[1] > longest * rate:
        faults.append("%s: longer than %g s (%.3f s)" % (name, longest, samples.shape[1] / rate))
    return samples


def check_music(path, faults):
    """The music's decoded samples, or None when it cannot be read as the game needs it."""
    name = os.path.basename(path)
    rate = vorbis_rate(path)
    if rate is None:
        faults.append("%s: not an Ogg Vorbis file" % name)
        return None
    if rate != RATE:
        faults.append("%s: not at %d Hz (%d Hz)" % (name, RATE, rate))
        return None
    try:
        samples, _, _, _ = pcm.decode_ogg(path)
    except subprocess.CalledProcessError as error:
        faults.append("%s: oggdec cannot decode it: %s" % (name, error.stderr.decode().strip()))
        return None
    if samples.shape[1] < MUSIC_SECONDS * RATE:
        faults.append("%s: shorter than %g s (%.1f s)" % (name, MUSIC_SECONDS,
                                                         samples.shape[1] / RATE))
    if samples.shape[1] < 2:
        return samples
    inside = float(np.max(np.abs(np.diff(samples, axis=1))))
    seam = float(np.max(np.abs(samples[:, 0] - samples[:, -1])))
    if seam > inside:
        faults.append("%s: a click where the loop joins, a step of %.4f across the seam, "
                      "at most %.4f inside" % (name, seam, inside))
    return samples


def audible(sounds, faults):
    """Those of sounds (file name to samples, or None if unreadable) that are not silent."""
    for name in sorted(n for n, samples in sounds.items() if samples is not None):
        if pcm.peak(sounds[name]) == 0.0:
            faults.append("%s: silent" % name)
    return {n: s for n, s in sounds.items() if s is not None and pcm.peak(s) > 0.0}


def print_levels(sounds):
    """Each sound's peak and active RMS, in dBFS, and its length."""
    for name, samples in sounds.items():
        print("%-16s %6.2f s  peak %6.1f dBFS  RMS %6.1f dBFS"
              % (name, samples.shape[1] / RATE, pcm.dbfs(pcm.peak(samples)),
                 pcm.dbfs(pcm.active_rms(samples))))


def check_levels(sounds, music, faults):
    """sounds and music: file name to samples. Peaks, and the effects over the music."""
    for name, samples in sorted({**sounds, **music}.items()):
        if pcm.dbfs(pcm.peak(samples)) > PEAK_DB:
            faults.append("%s: peaks above %g dBFS (at %.2f dBFS)"
                          % (name, PEAK_DB, pcm.dbfs(pcm.peak(samples))))
    if not music:
        return
    loudest = max(pcm.dbfs(pcm.active_rms(samples)) for samples in music.values())
    for name, samples in sorted(sounds.items()):
        level = pcm.dbfs(pcm.active_rms(samples))
        if level < loudest + EFFECT_OVER_MUSIC_DB:
            faults.append("%s: less than %g dB over the music (%.1f dBFS RMS, the music %.1f)"
                          % (name, EFFECT_OVER_MUSIC_DB, level, loudest))


def likeness(a, b):
    """The largest normalised cross-correlation of two sounds at any lag, 0..1."""
    a, b = a.mean(axis=0), b.mean(axis=0)
    size = 1 << (len(a) + len(b)).bit_length()
    product = np.fft.rfft(a, size) * np.conj(np.fft.rfft(b, size))
    energy = float(np.sqrt(np.dot(a, a) * np.dot(b, b)))
    return float(np.max(np.abs(np.fft.irfft(product, size)))) / energy if energy else 1.0


def check_distinct(sounds, faults):
    names = sorted(sounds)
    for i, first in enumerate(names):
        for second in names[i + 1:]:
            alike = likeness(sounds[first], sounds[second])
            if alike >= ALIKE:
                faults.append("%s and %s: alike (cross-correlation %.2f)"
                              % (first, second, alike))


def check(folder, levels=False):
    faults = []
    files = game.data_files()
    sounds, music = {}, {}
    present = set(os.listdir(folder))
    longest = {files[constant]: limit for constant, limit in LONGEST.items()}
    for name in game.file_list("SOUND_EFFECT_FILES"):
        if name not in longest:
            faults.append("%s: no longest length is known for it" % name)
        elif name in present:
            sounds[name] = check_effect(os.path.join(folder, name), longest[name], faults)
    for name in game.file_list("MUSIC_FILES"):
        if name in present:
            music[name] = check_music(os.path.join(folder, name), faults)
    for name in game.file_list("SOUND_EFFECT_FILES") + game.file_list("MUSIC_FILES"):
        if name not in present:
            faults.append("%s is missing" % name)
    size = sum(os.path.getsize(os.path.join(folder, name)) for name in music)
    if size > MUSIC_BYTES:
        faults.append("the music takes %d bytes, more than %d" % (size, MUSIC_BYTES))
    sounds, music = audible(sounds, faults), audible(music, faults)
    if levels:
        print_levels({**sounds, **music})
    check_levels(sounds, music, faults)
    check_distinct(sounds, faults)
    return faults


def main():
    levels = "--levels" in sys.argv[1:]
    folders = [arg for arg in sys.argv[1:] if arg != "--levels"]
    faults = check(folders[0] if folders else os.path.join(REPO, "data"), levels)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
