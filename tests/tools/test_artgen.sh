#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The art generator: it rebuilds data/ and the icons byte for byte, and data/ holds what the
# game needs in the shapes it needs (tools/artgen/check.py).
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

"$python" "$tree/tools/artgen/check.py" "$tree/data" >"$work/faults" 2>&1
check "data/ passes its checks" $? "$(cat "$work/faults")"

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

finish
