# SPDX-License-Identifier: GPL-3.0-or-later
"""The two ships: meshes in the game's frame and the texture each one wears.

Both are about 5 units long and 2.5 high, nose towards -x, seen mostly from the side. Every
part of a ship takes its picture from one 512 x 512 atlas (one texture per ship keeps the
game's texture slots for later rounds):

    top half          the side view, projected along z over the hull and fins
    third quarter     the wings, projected onto their own plane, and the engine pods
                      unrolled along their length
    bottom left       canopy glass
    bottom right      the engine glow, hot at the nozzle and fading aft

The right ship ("ship.3ds") is crimson with orange: dorsal and ventral fins, drooping wings
and two side nacelles. The left ship ("ship2.3ds") is cyan with deep blue: a twin tail, wings
raised to tip pods, canards and one large central engine.
"""

import math

from PIL import Image, ImageChops, ImageDraw

import paint
from mesh import Atlas, Mesh, loft, octagon, round_ring, slab
from tds import Material

TEXTURE_SIZE = 512
PAINT_EXPOSURE = 0.85   # paint is stored this much darker than it should look when lit

# Side view window of the atlas: world x and y that map onto the top half.
SIDE_LOW = (-2.8, -1.4)
SIDE_HIGH = (3.2, 1.6)
SIDE_RECT = (0.0, 0.5, 1.0, 1.0)
WING_RECT = (0.0, 0.25, 0.74, 0.5)
POD_RECT = (0.76, 0.25, 1.0, 0.5)
GLASS_RECT = (0.02, 0.02, 0.48, 0.23)
GLOW_RECT = (0.52, 0.02, 0.98, 0.23)

HULL_TOP = 0.5          # side-view height of the hull's top and bottom, units
HULL_BOTTOM = -0.42


def side_atlas():
    return Atlas((0, 1), SIDE_LOW, SIDE_HIGH, SIDE_RECT)


class Design:
    """What differs between the two ships."""

    def __init__(self, name, texture, base, accent, dark, trim, nose, glow, fins):
        self.name = name            # material name
        self.texture = texture      # texture file name
        self.base = base            # hull colour
        self.accent = accent        # stripe and fin edges
        self.dark = dark            # belly, intakes
        self.trim = trim            # light details
        self.nose = nose            # nose cone
        self.glow = glow            # engine flame colour away from the nozzle
        self.fins = fins            # fin outlines (x, y) in the side view, from the root's
                                    # front corner round to the tip's front corner


RED_DORSAL = [(0.45, 0.38), (1.95, 0.34), (2.3, 1.28), (1.78, 1.28)]
RED_VENTRAL = [(1.05, -0.30), (1.72, -0.88), (2.05, -0.88), (1.98, -0.26)]
# The blue tail and keel fins are drawn upright here and canted outwards on the ship.
BLUE_TAIL = [(0.7, 0.3), (2.05, 0.3), (2.32, 1.32), (1.86, 1.36)]
BLUE_KEEL = [(1.2, -0.3), (2.1, -0.3), (2.2, -0.98), (1.9, -0.98)]

BLUE_SPAN = 1.75        # wing span from the centre line, units
BLUE_WING_ROOT = -0.12  # height where the wings leave the hull
BLUE_WING_RAISE = 26.0  # degrees the wings rise towards their tips

RED_DESIGN = Design("red_hull", "shipred.jpg", paint.RED, paint.ORANGE, (70, 18, 24),
                    (255, 214, 170), (236, 226, 214), paint.ORANGE, [RED_DORSAL, RED_VENTRAL])
BLUE_DESIGN = Design("blue_hull", "shipblu.jpg", paint.CYAN, paint.DEEP_BLUE, (14, 30, 74),
                     (210, 240, 255), (226, 236, 248), (60, 150, 255), [BLUE_TAIL, BLUE_KEEL])


def _wing_transform(root_y, droop_degrees):
    """Turns a plate drawn in (x, span) into a wing leaving the hull towards +z.

    A positive droop bends the wing down, a negative one raises it.
    """
    a = math.radians(droop_degrees)
    span = (0.0, -math.sin(a), math.cos(a))
    normal = (0.0, -math.cos(a), -math.sin(a))   # x cross span, so handedness is kept

    def place(p):
        x, s, t = p
        return (x, root_y + s * span[1] + t * normal[1], s * span[2] + t * normal[2])
    return place


def _fin_transform(z_offset, root_y, cant_degrees):
    """Stands a plate drawn in the side view at z_offset, leaning about its root height.

    A positive cant leans a fin above the root out towards +z, a negative one leans a fin
    below the root out towards +z.
    """
    a = math.radians(cant_degrees)

    def place(p):
        x, y, t = p
        h = y - root_y
        return (x, root_y + h * math.cos(a) - t * math.sin(a),
                z_offset + h * math.sin(a) + t * math.cos(a))
    return place


def _pod_atlas(x0, x1, yc, radius):
    return Atlas((0, 1), (x0, yc - radius), (x1, yc + radius), POD_RECT)


def _pair(meshes, mesh, name):
    """A part on the +z side and its mirror on the -z side."""
    meshes.append(mesh)
    meshes.append(mesh.mirrored_z(name))


def _flame(mesh, x0, x1, yc, zc, radius):
    """A cone of engine glow from the nozzle at x0 to its tip at x1."""
    atlas = Atlas((0, 1), (x0, yc - radius), (x1, yc + radius), GLOW_RECT)
    ring = round_ring(12)
    steps = [(0.0, 1.0), (0.25, 0.9), (0.6, 0.55), (1.0, 0.08)]
    stations = [(x0 + (x1 - x0) * t, yc, radius * k, radius * k) for t, k in steps]
    loft(mesh, stations, ring, atlas, smooth_ring=True, key="flame")
    mesh.positions = [(x, y, z + zc) for x, y, z in mesh.positions]


def red_ship():
    d = RED_DESIGN
    side = side_atlas()
    meshes = []

    hull = Mesh("hull", d.name)
    loft(hull, [(-2.65, -0.10, 0.025, 0.025), (-2.2, -0.08, 0.14, 0.16),
                (-1.6, -0.03, 0.28, 0.30), (-0.9, 0.02, 0.40, 0.42),
                (0.0, 0.04, 0.46, 0.48), (1.0, 0.04, 0.46, 0.46),
                (1.7, 0.06, 0.40, 0.38), (2.05, 0.08, 0.32, 0.30)],
         octagon(0.45), side)
    meshes.append(hull)

    glass = Atlas((0, 1), (-1.55, 0.2), (0.0, 0.62), GLASS_RECT)
    canopy = Mesh("canopy", d.name)
    loft(canopy, [(-1.55, 0.22, 0.02, 0.02), (-1.2, 0.30, 0.15, 0.19),
                  (-0.75, 0.38, 0.21, 0.25), (-0.3, 0.42, 0.17, 0.21),
                  (-0.02, 0.44, 0.03, 0.05)], octagon(0.55), glass)
    meshes.append(canopy)

    fins = Mesh("fins", d.name)
    slab(fins, RED_DORSAL, 0.09, side, bevel=0.04, key="dorsal")
    slab(fins, RED_VENTRAL, 0.08, side, bevel=0.035, key="ventral")
    meshes.append(fins)

    wing_atlas = Atlas((0, 1), (-0.7, 0.0), (1.8, 2.1), WING_RECT)
    wing = Mesh("wingl", d.name)
    slab(wing, [(-0.55, 0.25), (1.35, 0.25), (1.65, 2.05), (1.12, 2.05)], 0.08, wing_atlas,
         bevel=0.035, transform=_wing_transform(-0.08, 24.0))
    _pair(meshes, wing, "wingr")

    pod = Mesh("podl", d.name)
    loft(pod, [(0.3, -0.30, 0.10, 0.10), (0.55, -0.30, 0.25, 0.25), (1.9, -0.30, 0.28, 0.28),
               (2.22, -0.30, 0.23, 0.23)], round_ring(12), _pod_atlas(0.3, 2.22, -0.3, 0.28),
         smooth_ring=True, key="pod")
    pod.positions = [(x, y, z + 0.64) for x, y, z in pod.positions]
    _pair(meshes, pod, "podr")

    flame = Mesh("flamel", d.name)
    _flame(flame, 2.22, 3.0, -0.30, 0.64, 0.2)
    _pair(meshes, flame, "flamer")
    return meshes


def blue_ship():
    d = BLUE_DESIGN
    side = side_atlas()
    meshes = []

    hull = Mesh("hull", d.name)
    # A flatter six-sided hull with a blunt, chinned nose and a wide engine block aft.
    ring = [(1.0, 0.0), (0.7, 0.75), (-0.45, 1.0), (-1.0, 0.0), (-0.45, -1.0), (0.7, -0.75)]
    loft(hull, [(-2.55, -0.22, 0.05, 0.08), (-2.25, -0.16, 0.2, 0.24),
                (-1.7, -0.07, 0.34, 0.36), (-1.0, 0.02, 0.44, 0.42),
                (0.2, 0.04, 0.48, 0.46), (1.3, 0.04, 0.5, 0.5),
                (1.95, 0.04, 0.52, 0.52), (2.15, 0.04, 0.46, 0.44)],
         ring, side)
    meshes.append(hull)

    glass = Atlas((0, 1), (-2.0, 0.1), (-0.2, 0.6), GLASS_RECT)
    canopy = Mesh("canopy", d.name)
    loft(canopy, [(-2.0, 0.16, 0.02, 0.03), (-1.7, 0.24, 0.13, 0.17),
                  (-1.2, 0.33, 0.2, 0.22), (-0.6, 0.36, 0.16, 0.2),
                  (-0.2, 0.36, 0.03, 0.05)], round_ring(10), glass, smooth_ring=True,
         key="glass")
    meshes.append(canopy)

    tail = Mesh("taill", d.name)
    slab(tail, BLUE_TAIL, 0.08, side, bevel=0.035, transform=_fin_transform(0.3, 0.3, 16.0))
    _pair(meshes, tail, "tailr")
    keel = Mesh("keell", d.name)
    slab(keel, BLUE_KEEL, 0.07, side, bevel=0.03, transform=_fin_transform(0.22, -0.3, -24.0))
    _pair(meshes, keel, "keelr")

    canard = Mesh("canardl", d.name)
    wing_atlas = Atlas((0, 1), (-2.4, 0.0), (2.0, 2.1), WING_RECT)
    slab(canard, [(-1.95, 0.15), (-1.35, 0.15), (-1.42, 0.72), (-1.62, 0.72)], 0.05,
         wing_atlas, bevel=0.02, transform=_wing_transform(-0.12, 6.0))
    _pair(meshes, canard, "canardr")

    wing = Mesh("wingl", d.name)
    slab(wing, [(-0.35, 0.25), (1.55, 0.25), (1.5, BLUE_SPAN), (1.0, BLUE_SPAN)], 0.08,
         wing_atlas, bevel=0.035, transform=_wing_transform(BLUE_WING_ROOT, -BLUE_WING_RAISE))
    _pair(meshes, wing, "wingr")

    # Pods at the wing tips, riding above the hull in the side view.
    a = math.radians(BLUE_WING_RAISE)
    tip_y, tip_z = BLUE_WING_ROOT + BLUE_SPAN * math.sin(a), BLUE_SPAN * math.cos(a)
    pod = Mesh("podl", d.name)
    loft(pod, [(0.45, tip_y, 0.03, 0.03), (0.75, tip_y, 0.12, 0.12), (1.7, tip_y, 0.13, 0.13),
               (1.9, tip_y, 0.09, 0.09)], round_ring(10), _pod_atlas(0.45, 1.9, tip_y, 0.13),
         smooth_ring=True, key="pod")
    pod.positions = [(x, y, z + tip_z) for x, y, z in pod.positions]
    _pair(meshes, pod, "podr")

    flame = Mesh("flame", d.name)
    _flame(flame, 2.15, 3.2, 0.02, 0.0, 0.29)
    meshes.append(flame)
    return meshes


def materials(design):
    return [Material(design.name, design.base, design.texture)]


def _side_px(x, y):
    """Pixel of the atlas image where the side view shows world (x, y)."""
    fx = (x - SIDE_LOW[0]) / (SIDE_HIGH[0] - SIDE_LOW[0])
    fy = (y - SIDE_LOW[1]) / (SIDE_HIGH[1] - SIDE_LOW[1])
    return (fx * TEXTURE_SIZE, (1.0 - fy) * TEXTURE_SIZE / 2)


def _rect_px(rect):
    u0, v0, u1, v1 = rect
    return (int(u0 * TEXTURE_SIZE), int((1 - v1) * TEXTURE_SIZE),
            int(u1 * TEXTURE_SIZE), int((1 - v0) * TEXTURE_SIZE))


def _shade(colour, k):
    return tuple(max(0, min(255, int(c * k))) for c in colour)


def texture(design, seed):
    """The atlas for a design: base colour, two-tone belly, stripe, panel lines, emblem."""
    size = TEXTURE_SIZE
    image = Image.new("RGB", (size, size), design.base)
    grain = paint.value_noise(size, size, 16, seed, octaves=3)
    draw = ImageDraw.Draw(image)

    # Side view: light top, darker belly, a stripe between them.
    top = _rect_px(SIDE_RECT)
    image.paste(paint.vertical_gradient((top[2] - top[0], top[3] - top[1]),
                                        _shade(design.base, 1.12), _shade(design.base, 0.9)),
                top[:2])
    belly_y = _side_px(0, -0.2)[1]
    draw.rectangle((0, belly_y, size, top[3]), fill=_shade(design.dark, 1.0))
    # Fins below the hull wear the hull's colour again.
    draw.rectangle((0, _side_px(0, HULL_BOTTOM - 0.04)[1], size, top[3]),
                   fill=_shade(design.base, 0.85))
    stripe_top = _side_px(0, -0.04)[1]
    stripe_bottom = _side_px(0, -0.18)[1]
    nose_x = _side_px(-2.15, 0)[0]
    draw.polygon([(nose_x, (stripe_top + stripe_bottom) / 2),
                  (nose_x + 60, stripe_top), (size, stripe_top), (size, stripe_bottom),
                  (nose_x + 60, stripe_bottom)], fill=design.accent)
    thin = _side_px(0, 0.02)[1]
    draw.line((nose_x + 70, thin, size, thin), fill=design.trim, width=2)

    # Panel lines: frames across the hull and a seam along it.
    line = _shade(design.base, 0.55)
    for x in (-1.62, -0.95, 0.02, 1.02, 1.72):
        px = _side_px(x, 0)[0]
        draw.line((px, _side_px(0, 0.55)[1], px, belly_y), fill=line, width=2)
    seam = _side_px(0, 0.28)[1]
    draw.line((_side_px(-1.9, 0)[0], seam, size, seam), fill=line, width=2)
    for x, y in ((-0.6, 0.16), (0.5, 0.3), (1.4, 0.18)):
        cx, cy = _side_px(x, y)
        draw.rectangle((cx - 9, cy - 5, cx + 9, cy + 5), outline=line, width=2)

    # The nose cone, light enough to show when the ship turns towards the viewer, with a ring.
    nose = _side_px(-2.2, 0)[0]
    draw.rectangle((0, top[1], nose, top[3]), fill=design.nose)
    draw.line((nose, top[1], nose, top[3]), fill=design.accent, width=5)

    # Fins: accent leading edges and a chevron, above y = 0.5 and below -0.45.
    fin_top = _side_px(0, 0.55)[1]
    for k in range(6):
        y = fin_top - 8 - k * 18
        draw.line((_side_px(0.6, 0)[0] + k * 14, y, size, y), fill=_shade(design.base, 0.8), width=2)
    bands = Image.new("L", (size, size), 0)
    band_draw = ImageDraw.Draw(bands)
    for fin in design.fins:
        # A band along the leading edge, from the root's front corner to the tip's.
        (rx, ry), (tx, ty) = fin[0], fin[-1]
        band_draw.polygon([_side_px(rx, ry), _side_px(tx, ty), _side_px(tx + 0.2, ty),
                           _side_px(rx + 0.3, ry)], fill=255)
    # Not on the hull side the fins rise from.
    band_draw.rectangle((0, _side_px(0, HULL_TOP)[1], size, _side_px(0, HULL_BOTTOM)[1]), fill=0)
    image.paste(design.accent, (0, 0), bands)

    # Emblem: a ring with a chevron on the hull side, symmetric so the mirror side reads too.
    ex, ey = _side_px(0.55, 0.2)
    r = 15
    draw.ellipse((ex - r, ey - r, ex + r, ey + r), fill=design.trim)
    draw.ellipse((ex - r + 4, ey - r + 4, ex + r - 4, ey + r - 4), fill=design.accent)
    draw.polygon([(ex - 8, ey - 6), (ex, ey + 6), (ex + 8, ey - 6), (ex + 8, ey - 1),
                  (ex, ey + 11), (ex - 8, ey - 1)], fill=design.trim)

    # Engine pods: bright metal on top to dark below, accent bands, a dark nozzle ring aft.
    px0, py0, px1, py1 = _rect_px(POD_RECT)
    image.paste(paint.vertical_gradient((px1 - px0, py1 - py0), (214, 218, 230), (48, 50, 62)),
                (px0, py0))
    for f in (0.16, 0.8):
        x = px0 + f * (px1 - px0)
        draw.rectangle((x - 4, py0, x + 4, py1), fill=design.accent)
    draw.rectangle((px0 + 0.93 * (px1 - px0), py0, px1, py1), fill=(34, 34, 42))
    draw.rectangle((px0, py0, px0 + 0.06 * (px1 - px0), py1), fill=(34, 34, 42))

    # Wings: base colour, dark root, accent tip band and panel lines.
    wx0, wy0, wx1, wy1 = _rect_px(WING_RECT)
    image.paste(paint.vertical_gradient((wx1 - wx0, wy1 - wy0), design.accent,
                                        _shade(design.base, 0.95)), (wx0, wy0))
    draw.rectangle((wx0, wy0 + 14, wx1, wy1), fill=_shade(design.base, 0.95))
    draw.rectangle((wx0, wy1 - 18, wx1, wy1), fill=_shade(design.dark, 1.2))
    for k in range(1, 8):
        x = wx0 + k * (wx1 - wx0) // 8
        draw.line((x, wy0 + 14, x, wy1 - 18), fill=_shade(design.base, 0.7), width=2)
    draw.line((wx0, wy0 + 60, wx1, wy0 + 60), fill=_shade(design.base, 0.7), width=2)

    # Canopy glass: deep blue-black with a pale streak along its top.
    gx0, gy0, gx1, gy1 = _rect_px(GLASS_RECT)
    image.paste(paint.vertical_gradient((gx1 - gx0, gy1 - gy0), (70, 110, 160), (6, 10, 26)),
                (gx0, gy0))
    draw.line((gx0 + 20, gy0 + 22, gx1 - 40, gy0 + 12), fill=(200, 230, 255), width=6)
    draw.line((gx0 + 40, gy0 + 40, gx1 - 70, gy0 + 32), fill=(120, 160, 210), width=3)

    # Engine glow: white-yellow at the nozzle, the ship's colour further out, fading to dark.
    fx0, fy0, fx1, fy1 = _rect_px(GLOW_RECT)
    strip = Image.new("RGB", (fx1 - fx0, 1))
    stops = [(0.0, (255, 255, 235)), (0.2, (255, 236, 150)), (0.55, design.glow),
             (1.0, _shade(design.glow, 0.35))]
    pixels = []
    for i in range(fx1 - fx0):
        t = i / (fx1 - fx0 - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t0 <= t <= t1:
                k = (t - t0) / (t1 - t0)
                pixels.append(tuple(int(c0[c] + (c1[c] - c0[c]) * k) for c in range(3)))
                break
    strip.putdata(pixels)
    image.paste(strip.resize((fx1 - fx0, fy1 - fy0)), (fx0, fy0))

    # Grain over the paint, and the paint darkened so that a face turned to the light (which
    # the game brightens by a fifth) shows the palette's colour; glass and glow stay as they are.
    speckle = Image.merge("RGB", [grain.point(lambda v: 128 + (v - 128) // 8)] * 3)
    weathered = ImageChops.overlay(image, speckle).point(lambda v: int(v * PAINT_EXPOSURE))
    keep = Image.new("L", (size, size), 255)
    ImageDraw.Draw(keep).rectangle((0, gy0 - 4, size, size), fill=0)
    return Image.composite(weathered, image, keep)
