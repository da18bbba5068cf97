#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows that two builds of the game load every file alike: each build's loaders dump every
# model (as `valdrun-model dump` prints it, every float) and every picture's texture bytes,
# with all that loading printed on standard error, and the two dumps must match byte for byte.
#
#   tools/loadcompare/compare.sh OLD_BUILD NEW_BUILD WORK [FOLDER...]
#
# Each BUILD is a build folder of the game that has made tools/loadcompare/dumpall (from
# whatever commit); WORK is a scratch folder. The files compared are this tree's fuzz corpora
# and data/, every file in the FOLDERs given (a fuzzer's own corpus, say), and damaged variants
# of every 3DS file among them: cut at many lengths and with bytes changed at random (a fixed
# seed), and pictures of awkward sizes made with Python's imaging library.
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '3,13p' "$0" >&2
  exit 2
fi
old_build=$(realpath "$1") new_build=$(realpath "$2")
work=$(realpath -m "$3")
shift 3
tree=$(cd "$(dirname "$(realpath "$0")")/../.." && pwd)
mkdir -p "$work/files"

# Each build's own dumpall.
for side in old new; do
  build_dir=${side}_build
  dumpall=${!build_dir}/tools/loadcompare/dumpall
  [ -x "$dumpall" ] || { echo "no $dumpall: build the target dumpall there" >&2; exit 2; }
  ln -sf "$dumpall" "$work/dumpall-$side"
done

# The files: copies under short names (one folder, as a model finds its textures beside it).
# Debian's Python, which has the imaging library.
/usr/bin/python3 - "$work/files" "$tree" "$@" <<'EOF'
import os, random, shutil, sys
out, source, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
folders = [os.path.join(source, 'tests/fuzz/corpus-3ds'), os.path.join(source, 'tests/fuzz/corpus-textmodel'),
           os.path.join(source, 'data')] + extra
models = []
for folder in folders:
    tag = os.path.basename(os.path.normpath(folder))
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        if folder.endswith('data') and not name.endswith(('.3ds', '.txt', '.bmp', '.jpg', '.png')):
            continue
        if folder.endswith('data') and name.endswith(('.bmp', '.jpg', '.png')):
            shutil.copy(path, os.path.join(out, name))  # the textures the models name, by name
            continue
        # A fuzzer's files have no extension; they are read as the reader they were made for.
        kind = '.txt' if 'textmodel' in tag or name.endswith('.txt') else '.3ds'
        target = os.path.join(out, tag + '-' + os.path.splitext(name)[0] + kind)
        shutil.copy(path, target)
        if kind == '.3ds':
            models.append(target)
random.seed(20240611)
# Pictures of awkward sizes, blue first (BMP) and red first (PNG), so rows carry padding.
from PIL import Image
for width, height in [(1, 1), (3, 5), (15, 2), (16, 3), (17, 7), (33, 9), (50, 4), (101, 13)]:
    picture = Image.frombytes('RGB', (width, height), bytes(random.randrange(256) for _ in range(width * height * 3)))
    for kind in ('bmp', 'png'):
        picture.save(os.path.join(out, 'picture-%dx%d.%s' % (width, height, kind)))
for path in models:
    data = open(path, 'rb').read()
    stem = path[:-4]
    step = max(1, len(data) // 40)
    for size in sorted(set(list(range(0, len(data), step)) + list(range(max(0, len(data) - 8), len(data))))):
        open('%s-cut%d.3ds' % (stem, size), 'wb').write(data[:size])
    for round in range(40):
        damaged = bytearray(data)
        for _ in range(1 + random.randrange(4)):
            if damaged:
                damaged[random.randrange(len(damaged))] = random.randrange(256)
        open('%s-damage%d.3ds' % (stem, round), 'wb').write(bytes(damaged))
EOF

cd "$work/files"
find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort >"$work/list"
count=$(wc -l <"$work/list")
for side in old new; do
  xargs -a "$work/list" -d '\n' "$work/dumpall-$side" >"$work/dump-$side.txt"
done
if cmp -s "$work/dump-old.txt" "$work/dump-new.txt"; then
  echo "identical: $count files ($(grep -c '^result 0' "$work/dump-new.txt") models loaded," \
       "$(grep -c '^result 1' "$work/dump-new.txt") refused, $(grep -c '^texture ' "$work/dump-new.txt") textures)"
else
  diff "$work/dump-old.txt" "$work/dump-new.txt" | head -n 40
  echo "the two builds differ on some of $count files" >&2
  exit 1
fi
