#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a data folder and the icons against what the game and the page need from them;
prints each fault, exits 1 on any.

    tools/artgen/check.py [DATA_DIR] [--icons DIR]

Defaults: data/ and packaging/icons/ of the repository.

Pictures must have power-of-two sides (OpenGL 1.1 refuses others) and three bytes a pixel;
3DS files must open with the mesh version inside the editor chunk (the reader throws that
first chunk away), name only materials defined before them and textures that exist, and
wind their faces outwards; the ships, shots and life bars must have the sizes the duel's
collision boxes and screen layout expect. Every icon must be there at its size; the maskable
one must be opaque to its edges, with the emblem within its safe zone and filling enough of it.
"""

import argparse
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game  # noqa: E402
import iconset  # noqa: E402
import layout  # noqa: E402
import tds  # noqa: E402

FILES = game.data_files()
MAX_DATA_BYTES = 4 * 1024 * 1024
# (model, (x range), (y range)) of its extent in the game's frame, units.
EXTENTS = [(FILES["RIGHT_SHIP_FILE"], (4.5, 6.2), (2.0, 2.9)),
           (FILES["LEFT_SHIP_FILE"], (4.5, 6.2), (2.0, 2.9)),
           (FILES["RIGHT_SHOT_FILE"], (1.8, 2.4), (1.8, 2.4)),
           (FILES["LEFT_SHOT_FILE"], (1.8, 2.4), (1.8, 2.4)),
           (FILES["LOGO_FILE"], (8.0, 16.0), (1.0, 3.0))]
# At full health a life bar's origin sits 3 units from the centre; the wedge must reach from
# there to the screen's edge.
BAR_MIN_REACH = layout.half_view_width(-layout.BAR_Z) - layout.BAR_ORIGIN
# The emblem is gold and its shadow brown, warm colours; the icons' background is blue, cyan
# and crimson, whose blue is never far below both its red and its green. A pixel counts as the
# emblem's where its blue is this far below both, which takes in the emblem's blended rim.
EMBLEM_WARMTH = 16
# The emblem must read at a launcher's size: it covers this share of the safe zone at least.
MIN_EMBLEM_SHARE = 0.2


def power_of_two(n):
    return n > 0 and n & (n - 1) == 0


def signed_volume(obj):
    total = 0.0
    for a, b, c in obj.faces:
        p, q, r = obj.positions[a], obj.positions[b], obj.positions[c]
        total += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0])
                  + p[2] * (q[0] * r[1] - q[1] * r[0])) / 6.0
    return total


def closed(obj):
    """Whether every edge, by position, is met once in each direction."""
    def key(i):
        return tuple(round(c, 4) for c in obj.positions[i])
    edges = {}
    for face in obj.faces:
        for a, b in zip(face, face[1:] + face[:1]):
            edge = (key(a), key(b))
            edges[edge] = edges.get(edge, 0) + 1
    return all(edges.get((b, a), 0) == n for (a, b), n in edges.items())


def check_picture(path, faults):
    with Image.open(path) as image:
        w, h = image.size
        if not (power_of_two(w) and power_of_two(h)):
            faults.append("%s: %d x %d is not a power of two on each side" % (path, w, h))
        if image.mode != "RGB":
            faults.append("%s: %s pixels, the game takes 24-bit RGB" % (path, image.mode))
        if path.endswith(".bmp") and w != 2 * h:
            faults.append("%s: control pictures are twice as wide as high" % path)
        if path.endswith(".jpg") and image.info.get("progressive"):
            faults.append("%s: progressive JPEG" % path)


def check_model(folder, name, faults):
    path = os.path.join(folder, name)
    try:
        objects = tds.read_3ds(path)
    except ValueError as error:
        faults.append(str(error))
        return None
    if not objects:
        faults.append("%s: no objects" % name)
    total = 0.0
    for obj in objects:
        where = "%s/%s" % (name, obj.name)
        if not obj.faces:
            faults.append("%s: no faces" % where)
        if obj.material is None:
            faults.append("%s: its material is missing or defined after it" % where)
        elif obj.material.texture:
            texture = os.path.join(folder, obj.material.texture)
            if not os.path.exists(texture):
                faults.append("%s: texture %s is missing" % (where, obj.material.texture))
            if len(obj.uvs) != len(obj.positions):
                faults.append("%s: %d mapping coordinates for %d vertices"
                              % (where, len(obj.uvs), len(obj.positions)))
        if any(i >= len(obj.positions) for face in obj.faces for i in face):
            faults.append("%s: a face names a vertex that is not there" % where)
            continue
        # A closed part wound outwards encloses a positive volume; parts that are open (a
        # letter's faces apart from its sides) count towards the model's whole.
        volume = signed_volume(obj)
        total += volume
        if closed(obj) and volume <= 0.0:
            faults.append("%s: faces are wound inwards (signed volume %g)" % (where, volume))
    if total <= 0.0:
        faults.append("%s: faces are wound inwards (signed volume %g)" % (name, total))
    return objects


def check_extent(name, objects, x_range, y_range, faults):
    points = [p for obj in objects for p in obj.positions]
    dx = max(p[0] for p in points) - min(p[0] for p in points)
    dy = max(p[1] for p in points) - min(p[1] for p in points)
    if not (x_range[0] <= dx <= x_range[1] and y_range[0] <= dy <= y_range[1]):
        faults.append("%s: %.2f x %.2f units, wanted %s x %s" % (name, dx, dy, x_range, y_range))


def check_bar(folder, name, outward, faults):
    obj = tds.read_triangle(os.path.join(folder, name))
    xs = [p[0] * outward for p in obj.positions]
    ys = [p[1] for p in obj.positions]
    if min(xs) < 0.0 or max(xs) < BAR_MIN_REACH:
        faults.append("%s: must run from its origin at least %g units outwards"
                      % (name, BAR_MIN_REACH))
    if not 0.5 <= max(ys) - min(ys) <= 1.5:
        faults.append("%s: about one unit high, not %g" % (name, max(ys) - min(ys)))


def check_settings(folder, faults):
    name = FILES["SETTINGS_FILE"]
    with open(os.path.join(folder, name)) as source:
        words = source.read().split()
    try:
        width, height, depth, full, filter_mode = (int(w) for w in words[:5])
    except ValueError:
        faults.append("%s: does not start with five whole numbers" % name)
        return
    if width * 3 != height * 4 or depth != 0 or full != 0 or filter_mode not in (1, 2):
        faults.append("%s: %s is not a sensible default" % (name, words[:5]))


def check_maskable(path, faults):
    """Opaque to every edge; the emblem inside the safe zone, and large enough there."""
    with Image.open(path) as image:
        opaque = "A" not in image.getbands() or image.getchannel("A").getextrema()[0] == 255
        pixels = list(image.convert("RGB").getdata())
    if not opaque:
        faults.append("%s: transparent pixels; a maskable icon's background reaches every edge"
                      % path)
    size, inside, outside = iconset.MASKABLE_SIZE, 0, 0
    radius = size * iconset.SAFE_ZONE_DIAMETER / 2.0
    for i, (r, g, b) in enumerate(pixels):
        if min(r, g) - b >= EMBLEM_WARMTH:
            x, y = i % size + 0.5, i // size + 0.5
            if math.hypot(x - size / 2.0, y - size / 2.0) > radius:
                outside += 1
            else:
                inside += 1
    if outside:
        faults.append("%s: %d pixels of the emblem outside the safe zone" % (path, outside))
    if inside < MIN_EMBLEM_SHARE * math.pi * radius * radius:
        faults.append("%s: the emblem covers %d pixels of the safe zone, less than %g of it"
                      % (path, inside, MIN_EMBLEM_SHARE))


def check_icons(folder):
    faults = []
    wanted = [(iconset.desktop(size), size) for size in iconset.DESKTOP_SIZES]
    for name, size in wanted + [(iconset.MASKABLE, iconset.MASKABLE_SIZE)]:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            faults.append("%s is missing" % name)
            continue
        with Image.open(path) as image:
            if image.size != (size, size):
                faults.append("%s: %d x %d, wanted %d square" % ((name,) + image.size + (size,)))
                continue
        if name == iconset.MASKABLE:
            check_maskable(path, faults)
    return faults


def check(folder):
    faults = []
    names = sorted(os.listdir(folder))
    for name in FILES.values():
        if name not in names:
            faults.append("%s is missing" % name)
    total = sum(os.path.getsize(os.path.join(folder, n)) for n in names)
    if total > MAX_DATA_BYTES:
        faults.append("the data folder holds %d bytes, more than %d" % (total, MAX_DATA_BYTES))
    models = {}
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith((".jpg", ".bmp")):
            check_picture(path, faults)
        elif name.endswith(".3ds"):
            models[name] = check_model(folder, name, faults)
    for name, x_range, y_range in EXTENTS:
        if models.get(name):
            check_extent(name, models[name], x_range, y_range, faults)
    right_bar, left_bar = FILES["RIGHT_LIFE_BAR_FILE"], FILES["LEFT_LIFE_BAR_FILE"]
    if right_bar in names and left_bar in names:
        check_bar(folder, right_bar, 1.0, faults)
        check_bar(folder, left_bar, -1.0, faults)
    if FILES["SETTINGS_FILE"] in names:
        check_settings(folder, faults)
    return faults


def main():
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("data", nargs="?", default=os.path.join(repo, "data"))
    parser.add_argument("--icons", default=os.path.join(repo, "packaging", "icons"))
    args = parser.parse_args()
    faults = check(args.data) + check_icons(args.icons)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
