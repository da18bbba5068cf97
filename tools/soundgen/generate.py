#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rebuilds every sound of the game's data folder from nothing.

    tools/soundgen/generate.py [--data DIR]
    tools/soundgen/generate.py --list     the names of the files it makes, one a line

Default: data/ of the repository. The same bytes on every run and every machine: the samples
are made with + - * / and tables only (synth.py), noise is seeded, the music is encoded by
oggenc with a fixed stream serial. Needs Debian's python3-numpy and vorbis-tools.
"""

import argparse
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tools", "artgen"))

import effects  # noqa: E402
import game  # noqa: E402
import music  # noqa: E402
import pcm  # noqa: E402
import synth  # noqa: E402

# Levels, in dBFS, by RMS as the checker measures it, unless the peak would pass its cap:
# effects loud and clear and about as loud as each other, the music well under them
# (docs/sound.md).
EFFECT_RMS_DB, EFFECT_PEAK_DB = -14.0, -3.0
MUSIC_RMS_DB, MUSIC_PEAK_DB = -30.0, -6.0
# oggenc's quality for the music, in mono: both loops share a budget of 600 KB.
MUSIC_QUALITY = 0.5
# Every effect falls to silence over its last few milliseconds, as a tail cut short clicks.
EFFECT_FADE = 0.005


# The game's lists of sounds (app/hdatafiles.h), each with what makes them.
EFFECTS = ("SOUND_EFFECT_FILES", effects.EFFECTS)
THEMES = ("MUSIC_FILES", music.THEMES)


def loudness(signal, rms_db, peak_db):
    """signal at an RMS of rms_db over its active part, or lower if its peak would pass peak_db."""
    gain = min(pcm.amplitude(rms_db) / pcm.active_rms(signal[np.newaxis, :]),
               pcm.amplitude(peak_db) / pcm.peak(signal))
    return signal * gain


def makers(list_name, table):
    """The files of a list of app/hdatafiles.h, each with the function that makes it."""
    files = game.data_files()
    made = {files[constant]: make for constant, make in table.items()}
    wanted = game.file_list(list_name)
    missing = [name for name in wanted if name not in made]
    if missing or len(made) != len(wanted):
        raise KeyError("%s and the generator differ: %s" % (list_name, missing or sorted(made)))
    return [(name, made[name]) for name in wanted]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.path.join(REPO, "data"))
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if args.list:
        print("\n".join(name for table in (EFFECTS, THEMES) for name, _ in makers(*table)))
        return
    os.makedirs(args.data, exist_ok=True)
    for name, make in makers(*EFFECTS):
        sound = synth.fade_out(loudness(make(), EFFECT_RMS_DB, EFFECT_PEAK_DB), EFFECT_FADE)
        pcm.write_wav(os.path.join(args.data, name), sound, synth.RATE)
    for name, make in makers(*THEMES):
        pcm.encode_ogg(os.path.join(args.data, name),
                       loudness(make(), MUSIC_RMS_DB, MUSIC_PEAK_DB), synth.RATE, MUSIC_QUALITY)


if __name__ == "__main__":
    main()
