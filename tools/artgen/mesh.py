# SPDX-License-Identifier: GPL-3.0-or-later
"""Triangle meshes in the game's frame, and the shapes the models are built from.

The game's frame: x to the right, y up, z towards the viewer; a ship's nose points to -x.
Every mesh has one material (the 3DS reader gives a whole object one material), per-vertex
texture coordinates, and faces wound counter-clockwise seen from outside. Vertices are
shared only inside a smoothing key, so a face that should look flat gets vertices of its own
and the game's per-vertex normals keep the edge hard.
"""

import math

# Positions and coordinates are rounded to this many decimals before vertices are shared, so
# that two computations of the same corner meet.
_KEY_DECIMALS = 5


class Mesh:
    def __init__(self, name, material):
        self.name = name            # object name in the 3DS file, at most 10 characters
        self.material = material    # material name
        self.positions = []         # (x, y, z) in the game's frame
        self.uvs = []               # (u, v), v = 0 at the bottom row of the texture
        self.faces = []             # (a, b, c) vertex indices, counter-clockwise from outside
        self._shared = {}           # (smoothing key, rounded position, rounded uv) -> index

    def vertex(self, position, uv, smooth=None):
        """Index of a vertex; with a smoothing key, equal corners of that key are shared."""
        if smooth is not None:
            key = (smooth, tuple(round(c, _KEY_DECIMALS) for c in position),
                   tuple(round(c, _KEY_DECIMALS) for c in uv))
            index = self._shared.get(key)
            if index is not None:
                return index
            self._shared[key] = len(self.positions)
        self.positions.append(tuple(float(c) for c in position))
        self.uvs.append(tuple(float(c) for c in uv))
        return len(self.positions) - 1

    def triangle(self, corners, uvs, smooth=None):
        """Adds a face; corners counter-clockwise seen from outside. Degenerate ones are dropped."""
        if _area2(corners) < 1e-10:
            return
        self.faces.append(tuple(self.vertex(p, t, smooth) for p, t in zip(corners, uvs)))

    def quad(self, corners, uvs, smooth=None):
        """Two faces over four corners in counter-clockwise order."""
        self.triangle((corners[0], corners[1], corners[2]), (uvs[0], uvs[1], uvs[2]), smooth)
        self.triangle((corners[0], corners[2], corners[3]), (uvs[0], uvs[2], uvs[3]), smooth)

    def mirrored_z(self, name):
        """The mirror image through the plane z = 0, with the faces turned to stay outward."""
        copy = Mesh(name, self.material)
        copy.positions = [(x, y, -z) for x, y, z in self.positions]
        copy.uvs = list(self.uvs)
        copy.faces = [(a, c, b) for a, b, c in self.faces]
        return copy

    def extend(self, other):
        """Appends the faces of another mesh of the same material."""
        base = len(self.positions)
        self.positions.extend(other.positions)
        self.uvs.extend(other.uvs)
        self.faces.extend((a + base, b + base, c + base) for a, b, c in other.faces)


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _area2(corners):
    n = cross(_sub(corners[1], corners[0]), _sub(corners[2], corners[0]))
    return math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])


class Atlas:
    """A planar projection onto a rectangle of a texture atlas.

    The part's extent along two axes (0 = x, 1 = y, 2 = z) is mapped onto the texture
    rectangle (u0, v0)-(u1, v1); the third axis is ignored, so both sides of a part share
    the picture, mirrored.
    """

    def __init__(self, axes, low, high, rect):
        self.axes = axes
        self.low = low
        self.high = high
        self.rect = rect

    def uv(self, point):
        a, b = self.axes
        fu = (point[a] - self.low[0]) / (self.high[0] - self.low[0])
        fv = (point[b] - self.low[1]) / (self.high[1] - self.low[1])
        u0, v0, u1, v1 = self.rect
        return (u0 + (u1 - u0) * fu, v0 + (v1 - v0) * fv)


def loft(mesh, stations, ring, atlas, smooth_ring=False, cap_front=True, cap_back=True,
         key="loft"):
    """A hull swept along x through cross-sections.

    stations: (x, y centre, half height, half width) from front to back.
    ring: unit cross-section points (y, z) going from the top over +z down to the bottom and
    back over -z (clockwise seen from the nose).
    With smooth_ring the ring is shaded round; otherwise every ring facet is flat while
    neighbouring stations of one facet still share their vertices.
    """
    rings = []
    for x, yc, hh, hw in stations:
        rings.append([(x, yc + py * hh, pz * hw) for py, pz in ring])
    count = len(ring)
    for s in range(len(stations) - 1):
        front, back = rings[s], rings[s + 1]
        for i in range(count):
            j = (i + 1) % count
            quad = (front[i], front[j], back[j], back[i])
            smooth = key if smooth_ring else (key, i)
            mesh.quad(quad, [atlas.uv(p) for p in quad], smooth)
    if cap_front:
        _cap(mesh, rings[0], atlas, reverse=False)
    if cap_back:
        _cap(mesh, rings[-1], atlas, reverse=True)


def _cap(mesh, points, atlas, reverse):
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    cz = sum(p[2] for p in points) / len(points)
    centre = (cx, cy, cz)
    count = len(points)
    for i in range(count):
        a, b = points[i], points[(i + 1) % count]
        tri = (centre, b, a) if not reverse else (centre, a, b)
        mesh.triangle(tri, [atlas.uv(p) for p in tri])


def _signed_area(outline):
    """Positive for a polygon running counter-clockwise."""
    return sum(a[0] * b[1] - b[0] * a[1]
               for a, b in zip(outline, outline[1:] + outline[:1])) / 2.0


def octagon(chamfer=0.45):
    """An octagonal cross-section: flat top, sides and bottom with chamfered corners."""
    c = chamfer
    return [(1.0, 0.0), (1.0, c), (c, 1.0), (-c, 1.0), (-1.0, c), (-1.0, 0.0),
            (-1.0, -c), (-c, -1.0), (c, -1.0), (1.0, -c)]


def round_ring(segments, start=90.0):
    """A round cross-section of unit radius, starting at the top going over +z."""
    points = []
    for i in range(segments):
        a = math.radians(start - 360.0 * i / segments)
        points.append((math.sin(a), math.cos(a)))
    return points


def slab(mesh, outline, thickness, atlas, bevel=0.0, transform=None, key="slab"):
    """A flat plate in the x-y plane (a fin or, turned, a wing) around z = 0.

    outline: convex polygon (x, y) in either direction. The plate's faces lie at
    z = +-thickness/2; with a bevel its rim narrows to a blade. transform turns the finished
    points into place (a rotation, so windings stay outward).
    """
    if _signed_area(outline) < 0.0:
        outline = outline[::-1]
    half = thickness / 2.0
    place = transform or (lambda p: p)
    centre = (sum(p[0] for p in outline) / len(outline), sum(p[1] for p in outline) / len(outline))

    def shrink(p, amount):
        dx, dy = p[0] - centre[0], p[1] - centre[1]
        d = math.hypot(dx, dy) or 1.0
        return (p[0] - dx / d * amount, p[1] - dy / d * amount)

    inner = [shrink(p, bevel) for p in outline] if bevel > 0.0 else outline
    count = len(outline)
    for side in (1.0, -1.0):
        face = [place((x, y, side * half)) for x, y in inner]
        uv = [atlas.uv((x, y, 0.0)) for x, y in inner]
        for i in range(1, count - 1):
            tri = [face[0], face[i], face[i + 1]]
            tuv = [uv[0], uv[i], uv[i + 1]]
            if side < 0:
                tri = [tri[0], tri[2], tri[1]]
                tuv = [tuv[0], tuv[2], tuv[1]]
            mesh.triangle(tri, tuv, (key, side))
    for i in range(count):
        j = (i + 1) % count
        rim_a, rim_b = outline[i], outline[j]
        in_a, in_b = inner[i], inner[j]
        if bevel > 0.0:
            # Two sloped strips from each face to a sharp rim at z = 0.
            for side in (1.0, -1.0):
                quad = [place((in_a[0], in_a[1], side * half)), place((rim_a[0], rim_a[1], 0.0)),
                        place((rim_b[0], rim_b[1], 0.0)), place((in_b[0], in_b[1], side * half))]
                uvq = [atlas.uv((p[0], p[1], 0.0)) for p in (in_a, rim_a, rim_b, in_b)]
                if side < 0:
                    quad = [quad[0], quad[3], quad[2], quad[1]]
                    uvq = [uvq[0], uvq[3], uvq[2], uvq[1]]
                mesh.quad(quad, uvq)
        else:
            quad = [place((rim_a[0], rim_a[1], half)), place((rim_a[0], rim_a[1], -half)),
                    place((rim_b[0], rim_b[1], -half)), place((rim_b[0], rim_b[1], half))]
            uvq = [atlas.uv((p[0], p[1], 0.0)) for p in (rim_a, rim_a, rim_b, rim_b)]
            mesh.quad(quad, uvq)
