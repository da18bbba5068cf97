#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# valdrun-model on models written here: dump reads back as JSON with every value, render
# writes a PNG that shows the model.
set -u
build=$1
tool="$build/valdrun-model"
python=/usr/bin/python3
source "$2/tests/support/script.sh"
cd "$work"

# A 3DS model with a texture, names that need escaping, and a text model with awkward floats,
# written by the reader's own test writer.
"$build/tests/tools/modelfixtures" "$work" 2>err
check "the test models are written" $? "$(cat err)"

# dump: one JSON object that reads back with every value.
"$tool" dump wedge.3ds >wedge.json 2>err; status=$?
check "dump exits 0" $status "status $status: $(cat err)"
$python - <<'PY' >check.out 2>&1
import json, struct
m = json.load(open('wedge.json', encoding='utf-8'))
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
assert m['loaded'] is True and m['lighting'] is True, m
names = [x['name'] for x in m['materials']]
odd = 'q"uote\\back\x01ctl \u00e9t\u00e9 \u00ff\u00fe \u00ed\u00a0\u0080'
assert names == ['paint', 'skin', odd], names
assert m['materials'][0]['colour'] == [200, 40, 30] and m['materials'][0]['textureId'] == -1, m['materials'][0]
assert m['materials'][1]['textureFile'] == 'skin.bmp' and m['materials'][1]['textureId'] >= 0, m['materials'][1]
hull, other = m['objects']
assert hull['name'] == 'hull' and other['name'] == odd, (hull['name'], other['name'])
assert hull['materialIndex'] == 0 and hull['textured'] is False
assert other['materialIndex'] == 1 and other['textured'] is True
assert hull['vertices'][4] == [1, 1.5, 0.5], hull['vertices'][4]
assert hull['faces'][0] == [0, 2, 1] and len(hull['faces']) == 8
assert len(hull['normals']) == 6 and all(abs(sum(c * c for c in n) - 1) < 1e-6 for n in hull['normals'])
assert hull['texCoords'] == [], hull['texCoords']
assert [[f32(c) for c in t] for t in other['texCoords'][4:]] == [[f32(0.1), f32(0.7)], [f32(1e-7), f32(3.4028235e38)]]
print('ok')
PY
check "dump of a 3DS model reads back" $([ "$(cat check.out)" = ok ]; echo $?) "$(cat check.out)"

"$tool" dump marker.txt >marker.json 2>err; status=$?
check "dump of a text model exits 0" $status "status $status: $(cat err)"
$python - <<'PY' >check.out 2>&1
import json, struct
m = json.load(open('marker.json'))
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
assert m['lighting'] is False and m['materials'][0]['colour'] == [44, 128, 7], m
want = [[0.1, -0.0, 1e-7], [3.4028235e38, 1.17549435e-38, 2.5], [-1, 0, 0.333333343]]
got = m['objects'][0]['vertices']
# Bit for bit, the sign of zero included.
for g, w in zip(got, want):
    for a, b in zip(g, w):
        assert struct.pack('<f', f32(a)) == struct.pack('<f', f32(b)), (got, want)
print('ok')
PY
check "floats read back to the same 32-bit value" $([ "$(cat check.out)" = ok ]; echo $?) "$(cat check.out)"

"$tool" dump absent.3ds >absent.json 2>err; status=$?
check "dump of a missing 3DS file exits 1" $([ $status = 1 ]; echo $?) "status $status"
check "the reader's message" $([ "$(cat err)" = "Unable to find the file: absent.3ds!" ]; echo $?) "got: $(cat err)"
$python -c "import json; m = json.load(open('absent.json')); assert m == {'loaded': False, 'lighting': False, 'materials': [], 'objects': []}, m" 2>err
check "a model that did not load is still printed" $? "$(cat err)"
"$tool" dump absent.txt >/dev/null 2>err; status=$?
check "dump of a missing text model exits 1 silently" $([ $status = 1 ] && [ ! -s err ]; echo $?) "status $status: $(cat err)"

# render: a PNG of the model that is not the background alone.
"$tool" render wedge.3ds wedge.png --size 200x150 2>err; status=$?
check "render exits 0" $status "status $status: $(cat err)"
"$tool" render wedge.3ds turned.png --size 200x150 --yaw 90 --pitch 30 --background 10,20,30 2>err
check "render with a turn exits 0" $? "$(cat err)"
"$tool" render wedge.3ds clear.png --size 120x120 --transparent 2>err
check "render with transparency exits 0" $? "$(cat err)"
$python - <<'PY' >check.out 2>&1
from PIL import Image
a = Image.open('wedge.png')
assert a.size == (200, 150) and a.mode == 'RGB', (a.size, a.mode)
colours = a.getcolors(200 * 150)
assert a.getpixel((0, 0)) == (128, 128, 128), a.getpixel((0, 0))
covered = sum(n for n, c in colours if c != (128, 128, 128))
assert 0.05 * 200 * 150 < covered < 0.9 * 200 * 150, covered
# The lit paint faces and the green texture both show.
assert any(c[0] > 100 and c[1] < 80 for n, c in colours), 'no paint'
assert any(c[1] > 100 and c[0] < 80 for n, c in colours), 'no texture'
b = Image.open('turned.png')
assert b.getpixel((0, 0)) == (10, 20, 30) and list(a.getdata()) != list(b.getdata())
c = Image.open('clear.png')
assert c.mode == 'RGBA', c.mode
pixels = list(c.getdata())
drawn = [p for p in pixels if p[3] == 255]
assert len(drawn) + sum(1 for p in pixels if p == (128, 128, 128, 0)) == len(pixels), 'alpha other than 0 or 255'
assert 0.05 * len(pixels) < len(drawn) < 0.9 * len(pixels), len(drawn)
assert any(p[:3] != (128, 128, 128) for p in drawn)
print('ok')
PY
check "renders show the model" $([ "$(cat check.out)" = ok ]; echo $?) "$(cat check.out)"

# Wrong arguments: status 2 and the usage.
for args in "" "dump" "render wedge.3ds" "render wedge.3ds x.png --size 0x10" "render wedge.3ds x.png --yaw" \
    "render wedge.3ds x.png --background 1,2" "spin wedge.3ds"; do
    # shellcheck disable=SC2086
    "$tool" $args >/dev/null 2>err; status=$?
    check "'$args' is refused" $([ $status = 2 ] && grep -q usage err; echo $?) "status $status: $(cat err)"
done
"$tool" render absent.3ds x.png 2>err; status=$?
check "render of a missing model exits 1" $([ $status = 1 ] && [ ! -e x.png ]; echo $?) "status $status"

# Every model the game ships, from the data folder as the game reads them: the dump is valid
# JSON with faces, the rendering a PNG, and nothing is printed. The models are the 3DS files
# and the text files but the settings.
data="$2/data"
settings=$(sed -n 's/^constexpr const char\* SETTINGS_FILE = "\(.*\)";$/\1/p' "$2/app/hdatafiles.h")
models=()
for file in "$data"/*.3ds "$data"/*.txt; do
    [ "${file##*/}" = "$settings" ] || models+=("${file##*/}")
done
check "the shipped models are found" $([ -n "$settings" ] && [ ${#models[@]} -ge 8 ]; echo $?) "${models[*]}"
for model in "${models[@]}"; do
    (cd "$data" && "$tool" dump "$model") >"$work/dump.json" 2>"$work/err"; status=$?
    $python -c 'import json, sys
d = json.load(open(sys.argv[1]))
sys.exit(0 if d["loaded"] and sum(len(o["faces"]) for o in d["objects"]) > 0 else 1)' "$work/dump.json"
    faces=$?
    check "dump of the shipped $model" $([ $status = 0 ] && [ $faces = 0 ] && [ ! -s "$work/err" ]; echo $?) "status $status: $(cat "$work/err")"
    (cd "$data" && "$tool" render "$model" "$work/shot.png" --size 160x120) 2>"$work/err"; status=$?
    check "render of the shipped $model" $([ $status = 0 ] && [ -s "$work/shot.png" ] && [ ! -s "$work/err" ]; echo $?) "status $status: $(cat "$work/err")"
done

finish
