# SPDX-License-Identifier: GPL-3.0-or-later
"""The small models: the spinning shots, the turning VALDRUN logo and the life-bar wedges."""

import math

from mesh import Mesh
from tds import Material

# Shots: an eight-pointed star in the x-y plane, its facets rising to a ridge at the centre so
# that they catch the light differently as it spins. Hot yellow inside, the ship's colour at
# the points, around a white-yellow octahedral core that stands out of the blades.
SHOT_LONG = 1.1         # reach of the four main points, units
SHOT_SHORT = 0.62       # reach of the four points between them
SHOT_WAIST = 0.3        # radius of the notches between points
SHOT_INNER = 0.5        # share of the reach drawn in the hot colour
SHOT_RISE = 0.16        # height of the blade centre over the plane, each side
SHOT_CORE = 0.42        # radius of the core
SHOT_CORE_DEPTH = 0.22  # half depth of the core


def shot(blade_colour, hot_colour, core_colour, prefix):
    materials = [Material(prefix + "_blade", blade_colour), Material(prefix + "_hot", hot_colour),
                 Material(prefix + "_core", core_colour)]
    outline = []
    for k in range(8):
        tip = math.radians(45.0 * k)
        reach = SHOT_LONG if k % 2 == 0 else SHOT_SHORT
        outline.append((reach * math.cos(tip), reach * math.sin(tip)))
        notch = tip + math.radians(22.5)
        outline.append((SHOT_WAIST * math.cos(notch), SHOT_WAIST * math.sin(notch)))
    blades = Mesh("blades", materials[0].name)
    hot = Mesh("hot", materials[1].name)
    none = [(0.0, 0.0)] * 4
    for side in (1.0, -1.0):
        centre = (0.0, 0.0, side * SHOT_RISE)
        inner_z = side * SHOT_RISE * (1.0 - SHOT_INNER)
        for i in range(len(outline)):
            a, b = outline[i], outline[(i + 1) % len(outline)]
            ia = (a[0] * SHOT_INNER, a[1] * SHOT_INNER, inner_z)
            ib = (b[0] * SHOT_INNER, b[1] * SHOT_INNER, inner_z)
            oa, ob = a + (0.0,), b + (0.0,)
            # Each facet is one plane from the centre to the rim, split into two colours.
            if side > 0:
                hot.triangle((centre, ia, ib), none[:3], ("f", side, i))
                blades.quad((ia, oa, ob, ib), none, ("f", side, i))
            else:
                hot.triangle((centre, ib, ia), none[:3], ("f", side, i))
                blades.quad((ia, ib, ob, oa), none, ("f", side, i))
    core = Mesh("core", materials[2].name)
    r, d = SHOT_CORE, SHOT_CORE_DEPTH
    ring = [(r, 0.0, 0.0), (0.0, r, 0.0), (-r, 0.0, 0.0), (0.0, -r, 0.0)]
    for side in (1.0, -1.0):
        apex = (0.0, 0.0, side * d)
        for i in range(4):
            a, b = ring[i], ring[(i + 1) % 4]
            tri = (apex, a, b) if side > 0 else (apex, b, a)
            core.triangle(tri, [(0.0, 0.0)] * 3, ("c", side, i))
    return materials, [blades, hot, core]


# The logo: VALDRUN in block letters on a five-row grid, every filled cell a block. Front faces
# are gold, light in the upper rows and deeper below, the sides bronze, so the turn reads.
LETTERS = {
    "V": ["X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "A": [".XX.", "X..X", "XXXX", "X..X", "X..X"],
    "L": ["X...", "X...", "X...", "X...", "XXXX"],
    "D": ["XXX.", "X..X", "X..X", "X..X", "XXX."],
    "R": ["XXX.", "X..X", "XXX.", "X.X.", "X..X"],
    "U": ["X..X", "X..X", "X..X", "X..X", ".XX."],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X"],
}
LOGO_WORD = "VALDRUN"
LOGO_CELL = 0.34        # size of one grid cell, units
LOGO_DEPTH = 0.9        # thickness of the letters, units
LOGO_GAP = 1            # empty columns between letters
LOGO_LIGHT_ROWS = 2     # upper rows drawn in the light gold

GOLD_LIGHT = (255, 226, 120)
GOLD = (255, 184, 38)
BRONZE = (150, 84, 22)


def logo():
    materials = [Material("gold_light", GOLD_LIGHT), Material("gold", GOLD),
                 Material("bronze", BRONZE)]
    cells = set()
    column = 0
    for letter in LOGO_WORD:
        rows = LETTERS[letter]
        for r, line in enumerate(rows):
            for c, mark in enumerate(line):
                if mark == "X":
                    cells.add((column + c, r))
        column += len(rows[0]) + LOGO_GAP
    width = column - LOGO_GAP
    s, half = LOGO_CELL, LOGO_DEPTH / 2

    def corner(c, r, dx, dy, z):
        return ((c + dx - width / 2.0) * s, (2.5 - r - dy) * s, z)

    light = Mesh("facelight", "gold_light")
    deep = Mesh("face", "gold")
    sides = Mesh("sides", "bronze")
    uv = [(0.0, 0.0)] * 4
    for c, r in sorted(cells):
        face = light if r < LOGO_LIGHT_ROWS else deep
        key = "light" if face is light else "deep"
        # Front (+z) and back (-z), counter-clockwise from outside.
        face.quad([corner(c, r, 0, 1, half), corner(c, r, 1, 1, half),
                   corner(c, r, 1, 0, half), corner(c, r, 0, 0, half)], uv, (key, 1))
        face.quad([corner(c, r, 0, 1, -half), corner(c, r, 0, 0, -half),
                   corner(c, r, 1, 0, -half), corner(c, r, 1, 1, -half)], uv, (key, -1))
        # Sides only where the neighbour is empty; each side flat on its own.
        if (c - 1, r) not in cells:
            sides.quad([corner(c, r, 0, 0, half), corner(c, r, 0, 0, -half),
                        corner(c, r, 0, 1, -half), corner(c, r, 0, 1, half)], uv)
        if (c + 1, r) not in cells:
            sides.quad([corner(c, r, 1, 1, half), corner(c, r, 1, 1, -half),
                        corner(c, r, 1, 0, -half), corner(c, r, 1, 0, half)], uv)
        if (c, r - 1) not in cells:
            sides.quad([corner(c, r, 0, 0, half), corner(c, r, 1, 0, half),
                        corner(c, r, 1, 0, -half), corner(c, r, 0, 0, -half)], uv)
        if (c, r + 1) not in cells:
            sides.quad([corner(c, r, 0, 1, half), corner(c, r, 0, 1, -half),
                        corner(c, r, 1, 1, -half), corner(c, r, 1, 1, half)], uv)
    return materials, [light, deep, sides]


# Life bars: one wedge each, tall at its origin (the end that marks the hit points) and
# running 20 units outwards to a point, flat along the top. The game moves the origin outwards
# as hit points fall, so the bar shrinks into the screen's edge.
BAR_LENGTH = 20.0
BAR_HEIGHT = 1.0


def life_bar(outward):
    """Corners counter-clockwise seen from the viewer; outward is +1 (right) or -1 (left)."""
    top, bottom = BAR_HEIGHT / 2.0, -BAR_HEIGHT / 2.0
    corners = [(0.0, bottom, 0.0), (outward * BAR_LENGTH, top, 0.0), (0.0, top, 0.0)]
    if outward < 0:
        corners = [corners[0], corners[2], corners[1]]
    return corners
