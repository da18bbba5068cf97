#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The art generator: it rebuilds data/ and the icons byte for byte, and data/ and the icons
# hold what the game and the page need in the shapes they need (tools/artgen/check.py).
set -u
tree=$2
python=/usr/bin/python3
source "$(dirname "$0")/../support/script.sh"

"$python" "$tree/tools/artgen/generate.py" --data "$work/data" --icons "$work/icons" 2>"$work/err"
check "generator runs" $? "$(cat "$work/err")"
# The sounds in data/ are the sound generator's (tests/tools/test_soundgen.sh).
"$python" "$tree/tools/soundgen/generate.py" --list >"$work/sounds" 2>"$work/err"
check "the sound generator names its files" $? "$(cat "$work/err")"
for pair in "data:data" "icons:packaging/icons"; do
    made=$work/${pair%%:*}
    kept=$tree/${pair#*:}
    listing=$(diff <(ls "$made") <(ls "$kept" | grep -v -x -F -f "$work/sounds"))
    check "same files in ${pair#*:}" $([ -z "$listing" ]; echo $?) "$listing"
    for file in "$made"/*; do
        name=${file##*/}
        cmp -s "$file" "$kept/$name"
        check "$name is rebuilt byte for byte" $? "differs from the committed ${pair#*:}/$name"
    done
done

"$python" "$tree/tools/artgen/check.py" "$tree/data" --icons "$tree/packaging/icons" >"$work/faults" 2>&1
check "data/ and the icons pass their checks" $? "$(cat "$work/faults")"

# The checker itself must catch a broken folder: an odd-sized picture, a missing model and
# a 3DS file whose editor chunk does not open with the mesh version.
cp -r "$tree/data" "$work/broken"
"$python" - "$work/broken" <<'PY'
import struct, sys
from PIL import Image
folder = sys.argv[1]
Image.new("RGB", (300, 200)).save(folder + "/pozadi.jpg")
import os
os.remove(folder + "/zat2.3ds")
data = bytearray(open(folder + "/zat.3ds", "rb").read())
editor = data.index(struct.pack("<H", 0x3D3D), 6)
data[editor + 6:editor + 8] = struct.pack("<H", 0x3D3F)
open(folder + "/zat.3ds", "wb").write(data)
PY
"$python" "$tree/tools/artgen/check.py" "$work/broken" >"$work/faults" 2>&1
status=$?
check "a broken folder fails" $([ $status = 1 ]; echo $?) "status $status"
for fault in "pozadi.jpg: 300 x 200" "zat2.3ds is missing" "must open with the mesh version"; do
    grep -q "$fault" "$work/faults"
    check "reports: $fault" $? "got: $(cat "$work/faults")"
done

# And broken icons: one missing, then as the maskable icon the desktop's tile (transparent
# corners, its V reaching out of the safe zone), then a background with no emblem at all.
cp -r "$tree/packaging/icons" "$work/icons-tile"
rm "$work/icons-tile/valdrun-48.png"
cp "$tree/packaging/icons/valdrun-512.png" "$work/icons-tile/maskable-512.png"
cp -r "$tree/packaging/icons" "$work/icons-bare"
"$python" -c 'import sys; from PIL import Image; Image.new("RGB", (512, 512), (20, 30, 70)).save(sys.argv[1])' \
    "$work/icons-bare/maskable-512.png"
for case in "tile:valdrun-48.png is missing" "tile:transparent pixels" \
            "tile:of the emblem outside the safe zone" "bare:the emblem covers 0 pixels"; do
    "$python" "$tree/tools/artgen/check.py" "$tree/data" --icons "$work/icons-${case%%:*}" \
        >"$work/faults" 2>&1
    status=$?
    check "icons-${case%%:*} fails, reporting: ${case#*:}" $([ $status = 1 ] && grep -q "${case#*:}" "$work/faults"; echo $?) \
        "status $status: $(cat "$work/faults")"
done

finish
