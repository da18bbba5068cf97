# SPDX-License-Identifier: GPL-3.0-or-later
"""A small software renderer that lights models the way the game does.

The game draws 3DS models with one directional light shining from the viewer down -z, no
specular part and a global ambient of 0.2, with the material colour (or white under a texture)
taken from the vertex colour. Normals are made per vertex as the area-weighted average of the
faces around it. Here the same sums run in Python over a z-buffer with supersampling, so the
generator can preview the models and paint them large into the result pictures.
"""

import math

from PIL import Image

AMBIENT = 0.2


class Texture:
    def __init__(self, image):
        image = image.convert("RGB")
        self.width, self.height = image.size
        self.data = image.tobytes()

    def sample(self, u, v):
        """Bilinear, repeating; v = 0 is the picture's bottom row as in the game."""
        w, h = self.width, self.height
        fx = (u % 1.0) * w - 0.5
        fy = (1.0 - (v % 1.0)) * h - 0.5
        x0 = math.floor(fx)
        y0 = math.floor(fy)
        ax = fx - x0
        ay = fy - y0
        x0 %= w
        y0 %= h
        x1 = (x0 + 1) % w
        y1 = (y0 + 1) % h
        d = self.data
        i00 = 3 * (y0 * w + x0)
        i10 = 3 * (y0 * w + x1)
        i01 = 3 * (y1 * w + x0)
        i11 = 3 * (y1 * w + x1)
        b00 = (1 - ax) * (1 - ay)
        b10 = ax * (1 - ay)
        b01 = (1 - ax) * ay
        b11 = ax * ay
        return (d[i00] * b00 + d[i10] * b10 + d[i01] * b01 + d[i11] * b11,
                d[i00 + 1] * b00 + d[i10 + 1] * b10 + d[i01 + 1] * b01 + d[i11 + 1] * b11,
                d[i00 + 2] * b00 + d[i10 + 2] * b10 + d[i01 + 2] * b01 + d[i11 + 2] * b11)


def vertex_normals(positions, faces):
    """The game's normals: each vertex takes the sum of its faces' (V1-V0)x(V2-V0)."""
    sums = [[0.0, 0.0, 0.0] for _ in positions]
    for face in faces:
        p0, p1, p2 = (positions[i] for i in face)
        e1 = (p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2])
        e2 = (p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2])
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
             e1[0] * e2[1] - e1[1] * e2[0])
        for i in set(face):
            s = sums[i]
            s[0] += n[0]
            s[1] += n[1]
            s[2] += n[2]
    normals = []
    for s in sums:
        length = math.sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) or 1.0
        normals.append((s[0] / length, s[1] / length, s[2] / length))
    return normals


class Pose:
    """Model to eye space as the game builds it: translate, then turn about x, y and z."""

    def __init__(self, position=(0.0, 0.0, 0.0), yaw=0.0, pitch=0.0, roll=0.0, scale=1.0):
        self.position = position
        self.scale = scale
        self.matrix = _matmul(_matmul(_rot_x(pitch), _rot_y(yaw)), _rot_z(roll))

    def point(self, p):
        m, s, t = self.matrix, self.scale, self.position
        x, y, z = p[0] * s, p[1] * s, p[2] * s
        return (m[0][0] * x + m[0][1] * y + m[0][2] * z + t[0],
                m[1][0] * x + m[1][1] * y + m[1][2] * z + t[1],
                m[2][0] * x + m[2][1] * y + m[2][2] * z + t[2])

    def normal(self, n):
        """OpenGL scales normals by the inverse of a uniform scale and does not renormalise."""
        m, k = self.matrix, 1.0 / self.scale
        return tuple(k * (m[r][0] * n[0] + m[r][1] * n[1] + m[r][2] * n[2]) for r in range(3))


def _rot_x(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return ((1, 0, 0), (0, c, -s), (0, s, c))


def _rot_y(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return ((c, 0, s), (0, 1, 0), (-s, 0, c))


def _rot_z(d):
    c, s = math.cos(math.radians(d)), math.sin(math.radians(d))
    return ((c, -s, 0), (s, c, 0), (0, 0, 1))


def _matmul(a, b):
    return tuple(tuple(sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3))
                 for r in range(3))


class Renderer:
    """A frame of width x height pixels, drawn supersample times larger and boxed down.

    Perspective with a vertical field of view in degrees, or orthographic with ortho_height
    units visible from bottom to top. light is the direction towards the light in eye space.
    """

    def __init__(self, width, height, fov=45.0, ortho_height=None, supersample=2,
                 background=None, light=(0.0, 0.0, 1.0)):
        self.width, self.height = width, height
        self.ss = supersample
        self.w, self.h = width * supersample, height * supersample
        self.fov = fov
        self.ortho_height = ortho_height
        length = math.sqrt(sum(c * c for c in light))
        self.light = tuple(c / length for c in light)
        if background is None:
            background = Image.new("RGB", (width, height), (0, 0, 0))
        big = background.convert("RGB").resize((self.w, self.h), Image.BICUBIC)
        self.colour = bytearray(big.tobytes())
        self.depth = [-1e30] * (self.w * self.h)   # 1/w of the nearest surface; larger is nearer
        self.textures = {}

    def _project(self, p):
        x, y, z = p
        if self.ortho_height is not None:
            scale = self.h / self.ortho_height
            return (self.w / 2 + x * scale, self.h / 2 - y * scale, 1.0 / (1000.0 - z))
        if z > -1e-4:
            return None
        f = (self.h / 2) / math.tan(math.radians(self.fov) / 2)
        inv = -1.0 / z
        return (self.w / 2 + x * f * inv, self.h / 2 - y * f * inv, inv)

    def draw(self, objects, pose, lit=True, textures=None):
        """Draws loaded objects (see tds.read_3ds) in a pose, with textures by file name."""
        for obj in objects:
            if not obj.faces:
                continue
            material = obj.material
            texture = None
            if material is not None and material.texture and textures is not None:
                texture = self._texture(material.texture, textures)
            base = (255, 255, 255) if texture else (material.colour if material else (255, 255, 255))
            normals = vertex_normals(obj.positions, obj.faces)
            eye = [pose.point(p) for p in obj.positions]
            shades = []
            for n in normals:
                if lit:
                    en = pose.normal(n)
                    d = en[0] * self.light[0] + en[1] * self.light[1] + en[2] * self.light[2]
                    k = AMBIENT + max(0.0, d)
                else:
                    k = 1.0
                shades.append(tuple(min(255.0, c * k) for c in base))
            screen = [self._project(p) for p in eye]
            uvs = obj.uvs if texture else None
            for a, b, c in obj.faces:
                if screen[a] is None or screen[b] is None or screen[c] is None:
                    continue
                self._triangle((screen[a], screen[b], screen[c]),
                               (shades[a], shades[b], shades[c]),
                               (uvs[a], uvs[b], uvs[c]) if uvs else None, texture)

    def _texture(self, name, textures):
        if name not in self.textures:
            self.textures[name] = Texture(textures[name])
        return self.textures[name]

    def _triangle(self, pts, shades, uvs, texture):
        (x0, y0, q0), (x1, y1, q1), (x2, y2, q2) = pts
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-12:
            return
        w, h = self.w, self.h
        ymin = max(0, int(math.floor(min(y0, y1, y2))))
        ymax = min(h - 1, int(math.ceil(max(y0, y1, y2))))
        xmin_t = max(0, int(math.floor(min(x0, x1, x2))))
        xmax_t = min(w - 1, int(math.ceil(max(x0, x1, x2))))
        if ymin > ymax or xmin_t > xmax_t:
            return
        # Edge functions, normalised so each barycentric weight is 1 at its own corner.
        inv_area = 1.0 / area
        edges = []
        for (ax, ay), (bx, by) in (((x1, y1), (x2, y2)), ((x2, y2), (x0, y0)),
                                   ((x0, y0), (x1, y1))):
            A = (ay - by) * inv_area
            B = (bx - ax) * inv_area
            C = (ax * by - ay * bx) * inv_area
            edges.append((A, B, C))
        (A0, B0, C0), (A1, B1, C1), (A2, B2, C2) = edges
        # Attributes divided by w so they interpolate straight on screen.
        r0, g0, b0 = (c * q0 for c in shades[0])
        r1, g1, b1 = (c * q1 for c in shades[1])
        r2, g2, b2 = (c * q2 for c in shades[2])
        if uvs is not None:
            u0, v0 = uvs[0][0] * q0, uvs[0][1] * q0
            u1, v1 = uvs[1][0] * q1, uvs[1][1] * q1
            u2, v2 = uvs[2][0] * q2, uvs[2][1] * q2
        colour, depth = self.colour, self.depth
        for py in range(ymin, ymax + 1):
            cy = py + 0.5
            lo, hi = float(xmin_t), float(xmax_t) + 1.0
            empty = False
            for A, B, C in edges:
                k = B * cy + C
                # A*x + k >= 0 on the covered side.
                if A > 1e-15:
                    lo = max(lo, -k / A - 0.5)
                elif A < -1e-15:
                    hi = min(hi, -k / A - 0.5)
                elif k < 0:
                    empty = True
            if empty:
                continue
            xs = max(xmin_t, int(math.ceil(lo - 1e-9)))
            xe = min(xmax_t, int(math.floor(hi + 1e-9)))
            row = py * w
            for px in range(xs, xe + 1):
                cx = px + 0.5
                l0 = A0 * cx + B0 * cy + C0
                l1 = A1 * cx + B1 * cy + C1
                l2 = 1.0 - l0 - l1
                if l0 < -1e-7 or l1 < -1e-7 or l2 < -1e-7:
                    continue
                q = l0 * q0 + l1 * q1 + l2 * q2
                i = row + px
                if q <= depth[i]:
                    continue
                depth[i] = q
                iq = 1.0 / q
                r = (l0 * r0 + l1 * r1 + l2 * r2) * iq
                g = (l0 * g0 + l1 * g1 + l2 * g2) * iq
                b = (l0 * b0 + l1 * b1 + l2 * b2) * iq
                if texture is not None:
                    tr, tg, tb = texture.sample((l0 * u0 + l1 * u1 + l2 * u2) * iq,
                                                (l0 * v0 + l1 * v1 + l2 * v2) * iq)
                    r = r * tr / 255.0
                    g = g * tg / 255.0
                    b = b * tb / 255.0
                j = 3 * i
                colour[j] = min(255, int(r + 0.5))
                colour[j + 1] = min(255, int(g + 0.5))
                colour[j + 2] = min(255, int(b + 0.5))

    def image(self):
        """The frame, boxed down to its size."""
        big = Image.frombytes("RGB", (self.w, self.h), bytes(self.colour))
        return big.resize((self.width, self.height), Image.BOX)
