# SPDX-License-Identifier: GPL-3.0-or-later
"""2D painting helpers: seeded noise, star fields, glows and outlined lettering.

Everything here is deterministic: noise comes from an integer hash of the seed and the
lattice point, never from a clock or from a random generator whose algorithm might change.
"""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, ImageMath

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
CONDENSED_BOLD = FONT_DIR + "DejaVuSansCondensed-Bold.ttf"
MONO_BOLD = FONT_DIR + "DejaVuSansMono-Bold.ttf"

OFF_WHITE = (242, 244, 255)
GOLD = (255, 204, 51)
OUTLINE = (8, 10, 24)

RED = (216, 50, 47)
ORANGE = (255, 138, 31)
CYAN = (31, 183, 255)
DEEP_BLUE = (26, 76, 255)


def font(path, size):
    return ImageFont.truetype(path, size)


def hash01(seed, x, y=0):
    """A well-mixed value in [0, 1) for an integer lattice point."""
    h = (seed * 0x27D4EB2D + x * 0x165667B1 + y * 0x9E3779B1) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    h = (h * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


def value_noise(width, height, cells, seed, octaves=4):
    """Fractal value noise in [0, 1] as an L image, smooth at any size and wrapping."""
    total = None
    weight = 0.0
    amplitude = 1.0
    for octave in range(octaves):
        n = cells * (2 ** octave)
        grid = Image.new("L", (n + 1, n + 1))
        grid.putdata([int(255 * hash01(seed + octave * 101, i % n, j % n))
                      for j in range(n + 1) for i in range(n + 1)])
        # Lattice points land on pixel centres so the field wraps without a seam.
        layer = grid.resize((width, height), Image.BICUBIC,
                            box=(0.5, 0.5, n + 0.5, n + 0.5)).convert("F")
        if total is None:
            total = ImageMath.eval("a * k", a=layer, k=amplitude)
        else:
            total = ImageMath.eval("t + a * k", t=total, a=layer, k=amplitude)
        weight += amplitude
        amplitude *= 0.5
    return ImageMath.eval("convert(t / w, 'L')", t=total, w=weight)


def tint(mask, colour):
    """An RGB picture of one colour whose brightness follows an L mask."""
    r, g, b = colour
    return Image.merge("RGB", [mask.point(lambda v, c=c: v * c // 255) for c in (r, g, b)])


def add(base, light):
    """Adds light to an RGB picture, clipping at white."""
    return ImageChops.add(base, light)


def stars(size, count, seed, max_radius=1.6, brightness=1.0, glow=True):
    """A black picture with stars of varied size, brightness and slight colour."""
    width, height = size
    layer = Image.new("RGB", size, (0, 0, 0))
    draw = ImageDraw.Draw(layer)
    halo = Image.new("RGB", size, (0, 0, 0))
    halo_draw = ImageDraw.Draw(halo)
    for i in range(count):
        x = hash01(seed, i, 1) * width
        y = hash01(seed, i, 2) * height
        # Most stars are faint pin points; a few are large and bright.
        k = hash01(seed, i, 3) ** 3
        radius = 0.45 + k * max_radius
        level = brightness * (0.35 + 0.65 * hash01(seed, i, 4) ** 0.5) * (0.6 + 0.4 * k)
        hue = hash01(seed, i, 5)
        colour = (1.0, 0.92, 0.8) if hue < 0.25 else (0.8, 0.88, 1.0) if hue > 0.7 else (1, 1, 1)
        c = tuple(min(255, int(255 * level * ch)) for ch in colour)
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=c)
        if glow and k > 0.35:
            g = radius * 4
            halo_draw.ellipse((x - g, y - g, x + g, y + g),
                              fill=tuple(int(v * 0.35) for v in c))
    if glow:
        layer = ImageChops.add(layer, halo.filter(ImageFilter.GaussianBlur(max_radius * 2.5)))
    return layer


def glow(mask, colour, radius, strength=1.0):
    """Light of a colour spread around the white parts of an L mask."""
    blurred = mask.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        blurred = blurred.point(lambda v: min(255, int(v * strength)))
    return tint(blurred, colour)


def text_mask(size, xy, text, typeface, anchor="la", spacing=0):
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    if spacing:
        x, y = xy
        total = sum(draw.textlength(ch, font=typeface) for ch in text) + spacing * (len(text) - 1)
        if anchor[0] == "m":
            x -= total / 2
        elif anchor[0] == "r":
            x -= total
        for ch in text:
            draw.text((x, y), ch, font=typeface, fill=255, anchor="l" + anchor[1])
            x += draw.textlength(ch, font=typeface) + spacing
    else:
        draw.text(xy, text, font=typeface, fill=255, anchor=anchor)
    return mask


def lettering(image, xy, text, typeface, fill=OFF_WHITE, outline=OUTLINE, outline_width=3,
              shadow=4, anchor="la", spacing=0, glow_colour=None, glow_radius=8):
    """Bold words with a dark outline and drop shadow, optionally glowing; draws in place."""
    mask = text_mask(image.size, xy, text, typeface, anchor, spacing)
    if glow_colour is not None:
        image.paste(add(image, glow(mask, glow_colour, glow_radius, 1.6)))
    if shadow:
        shade = mask.filter(ImageFilter.MaxFilter(2 * outline_width + 1)).filter(
            ImageFilter.GaussianBlur(shadow / 2))
        moved = Image.new("L", image.size, 0)
        moved.paste(shade, (shadow // 2 + 1, shadow))
        image.paste(outline, (0, 0), moved)
    if outline_width:
        ring = mask.filter(ImageFilter.MaxFilter(2 * outline_width + 1))
        image.paste(outline, (0, 0), ring)
    image.paste(fill, (0, 0), mask)
    return mask


def vertical_gradient(size, top, bottom):
    width, height = size
    column = Image.new("RGB", (1, height))
    column.putdata([tuple(int(top[c] + (bottom[c] - top[c]) * j / max(1, height - 1))
                          for c in range(3)) for j in range(height)])
    return column.resize(size, Image.NEAREST)


def radial(size, centre, radius, inner, outer, power=1.0):
    """An L picture: inner level at the centre fading to outer at the radius and beyond."""
    width, height = size
    cx, cy = centre
    small_w, small_h = max(1, width // 4), max(1, height // 4)
    data = []
    for j in range(small_h):
        for i in range(small_w):
            d = math.hypot((i + 0.5) * width / small_w - cx, (j + 0.5) * height / small_h - cy)
            t = min(1.0, d / radius) ** power
            data.append(int(inner + (outer - inner) * t))
    small = Image.new("L", (small_w, small_h))
    small.putdata(data)
    return small.resize(size, Image.BICUBIC)
