#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sound generator: it rebuilds data/'s sounds byte for byte, and they are what the game
# needs (tools/soundgen/check.py), which catches a folder that is not.
set -u
tree=$2
python=/usr/bin/python3
source "$(dirname "$0")/../support/script.sh"

"$python" "$tree/tools/soundgen/generate.py" --data "$work/data" 2>"$work/err"
check "generator runs" $? "$(cat "$work/err")"
"$python" "$tree/tools/soundgen/generate.py" --list >"$work/sounds"
listing=$(diff <(ls "$work/data") <(sort "$work/sounds"))
check "makes every sound the game names, nothing else" $([ -z "$listing" ]; echo $?) "$listing"
while read -r name; do
    cmp -s "$work/data/$name" "$tree/data/$name"
    check "$name is rebuilt byte for byte" $? "differs from the committed data/$name"
done <"$work/sounds"

"$python" "$tree/tools/soundgen/check.py" "$tree/data" >"$work/faults" 2>&1
check "data/'s sounds pass their checks" $? "$(cat "$work/faults")"

# The checker itself must catch a broken folder: a fault in each of several files, made
# below, and after them the line the checker must give for each.
mkdir "$work/broken"
while read -r name; do cp "$tree/data/$name" "$work/broken/"; done <"$work/sounds"
"$python" - "$tree/tools/soundgen" "$work/broken" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import numpy as np
import pcm
folder = sys.argv[2]
def path(name):
    return os.path.join(folder, name)
def samples(name):
    return pcm.read_wav(path(name))[0][0]
# A square wave at full scale.
pcm.write_wav(path("shot_left.wav"), np.where(np.arange(4000) % 100 < 50, 1.0, -1.0), 44100)
pcm.write_wav(path("hit_left.wav"), samples("hit_left.wav"), 22050)
pcm.write_wav(path("shot_right.wav"), np.tile(samples("shot_right.wav"), 3), 44100)
pcm.write_wav(path("bounce.wav"), samples("bounce.wav") * 0.1, 44100)
# A loop that rises smoothly over its last tenth of a second and falls back where it wraps.
music = pcm.decode_ogg(path("menu_theme.ogg"))[0][0]
rise = 4410
music[-rise:] += np.arange(rise) * (0.2 / rise)
pcm.encode_ogg(path("menu_theme.ogg"), music, 44100, 0)
pcm.write_wav(path("draw.wav"), samples("win.wav") * 0.9, 44100)
pcm.write_wav(path("low.wav"), np.zeros(0), 44100)
# A loop cut short, as by a download that stopped.
with open(path("duel_theme.ogg"), "r+b") as music:
    music.truncate(5000)
os.remove(path("start.wav"))
PY
"$python" "$tree/tools/soundgen/check.py" "$work/broken" >"$work/faults" 2>&1
status=$?
check "a broken folder fails" $([ $status = 1 ]; echo $?) "status $status: $(cat "$work/faults")"
while read -r fault; do
    grep -q -F "$fault" "$work/faults"
    check "reports: $fault" $? "got: $(cat "$work/faults")"
done <<'FAULTS'
shot_left.wav: peaks above -1 dBFS
hit_left.wav: not 16-bit at 44100 Hz
shot_right.wav: longer than 0.25 s
bounce.wav: less than 8 dB over the music
menu_theme.ogg: a click where the loop joins
draw.wav and win.wav: alike
low.wav: silent
duel_theme.ogg: shorter than 45 s
start.wav is missing
FAULTS

finish
