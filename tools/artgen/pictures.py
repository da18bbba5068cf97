# SPDX-License-Identifier: GPL-3.0-or-later
"""The pictures: both backdrops, the three control pictures, the results and the icon.

Each screen shows its picture on a quad whose shape differs from the picture's power-of-two
size, and the camera crops a little of it. So every picture is painted on a canvas of the
quad's own shape, with the screen's visible window worked out from the camera (45 degree
vertical field of view, 4:3 window), and only then squeezed to its stored size.
"""

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import layout
import paint
from raster import Pose, Renderer

SPACE_TOP = (20, 29, 58)       # #141d3a
SPACE_BOTTOM = (5, 7, 15)      # #05070f
VIOLET = (120, 60, 170)
TEAL = (30, 140, 150)


class Screen:
    """Maps fractions of the 4:3 screen onto a canvas covering a picture's quad."""

    def __init__(self, canvas_size, quad):
        self.size = canvas_size
        self.seen_x, self.seen_y = quad.seen()

    def point(self, fx, fy):
        w, h = self.size
        return (w * (0.5 + (fx - 0.5) * self.seen_x), h * (0.5 + (fy - 0.5) * self.seen_y))

    def scale(self):
        """Canvas pixels per 640 x 480 screen pixel, across."""
        return self.size[0] * self.seen_x / 640.0


def space(size, seed, nebula=1.0, stars=1.0, star_light=1.0):
    """Deep space: navy to near-black, faint violet and teal clouds, stars of every size."""
    width, height = size
    image = paint.vertical_gradient(size, SPACE_TOP, SPACE_BOTTOM)
    shape = paint.value_noise(width // 4, height // 4, 3, seed, octaves=5)
    detail = paint.value_noise(width // 4, height // 4, 6, seed + 7, octaves=4)
    for colour, lo, seed_shift in ((VIOLET, 120, 0), (TEAL, 135, 1)):
        field = paint.value_noise(width // 4, height // 4, 2, seed + 31 + seed_shift, octaves=3)
        # Clouds only where the broad field is high, their edges broken up by the detail.
        mask = ImageChops.multiply(field.point(lambda v, lo=lo: max(0, min(255, (v - lo) * 4))),
                                   ImageChops.add(shape, detail, 2.0, 0))
        mask = mask.point(lambda v: int(v * nebula * 0.55)).resize(size, Image.BICUBIC)
        image = paint.add(image, paint.tint(mask.filter(ImageFilter.GaussianBlur(6)), colour))
    image = paint.add(image, paint.stars(size, int(width * height / 900 * stars), seed + 3,
                                         max_radius=1.2, brightness=0.75 * star_light))
    image = paint.add(image, paint.stars(size, int(width * height / 9000 * stars), seed + 4,
                                         max_radius=2.6, brightness=star_light))
    return image


JPEG_QUALITY = 90      # with full colour resolution: red and blue lettering stays crisp


def save_jpeg(image, path):
    """Baseline JPEG at fixed settings, so the bytes are the same on every run."""
    image.save(path, "JPEG", quality=JPEG_QUALITY, optimize=False, progressive=False,
               subsampling=0)


def backdrop(path, seed):
    """The duel's backdrop: 110 x 86 units at 100 units away, a little taller than the view."""
    screen = Screen((1310, 1024), layout.DUEL_BACKDROP)
    # Few and faint stars: nothing here may be mistaken for a shot.
    image = space(screen.size, seed, nebula=0.8, stars=0.35, star_light=0.6)
    # A far planet low on the left, its night side almost black, so it sits behind the play.
    w, h = screen.size
    planet = Image.new("L", screen.size, 0)
    cx, cy, r = w * 0.1, h * 1.45, h * 0.62
    ImageDraw.Draw(planet).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    rim = planet.filter(ImageFilter.GaussianBlur(18))
    halo = ImageChops.subtract(rim, planet.filter(ImageFilter.MinFilter(1)))
    body = paint.tint(paint.radial(screen.size, (cx + r * 0.5, cy - r * 0.7), r * 1.3, 70, 8),
                      (60, 80, 120))
    image = Image.composite(body, image, planet)
    image = paint.add(image, paint.tint(halo.point(lambda v: int(v * 1.6)), (70, 150, 200)))
    # The life bars run along the top: keep it dark there.
    shade = paint.vertical_gradient((w, h // 6), (0, 0, 0), (255, 255, 255)).convert("L")
    top = Image.new("L", screen.size, 255)
    top.paste(shade.point(lambda v: 110 + v * 145 // 255), (0, 0))
    image = ImageChops.multiply(image, Image.merge("RGB", [top] * 3))
    save_jpeg(image.resize((1024, 1024), Image.LANCZOS), path)


def _render_models(size, items, textures, ortho_height=None, fov=45.0, light=(0, 0, 1),
                   background=None, supersample=2):
    renderer = Renderer(size[0], size[1], fov=fov, ortho_height=ortho_height,
                        supersample=supersample, background=background, light=light)
    for objects, pose in items:
        renderer.draw(objects, pose, textures=textures)
    return renderer


def menu(path, ships, textures, seed):
    """The menu backdrop: 36 x 28 units at 32.2 units away."""
    screen = Screen((1152, 896), layout.MENU_BACKDROP)
    w, h = screen.size
    image = space(screen.size, seed, nebula=1.3)
    k = screen.scale()

    # The two ships facing off between the title and the control pictures.
    box = (int(w * 0.04), int(h * 0.2), int(w * 0.96), int(h * 0.56))
    area = (box[2] - box[0], box[3] - box[1])
    crop = image.crop(box)
    left = Pose(position=(-3.0, 0.1, -10.5), yaw=200.0, pitch=12.0, roll=-6.0)
    right = Pose(position=(3.0, -0.1, -10.5), yaw=-20.0, pitch=12.0, roll=6.0)
    glows = Image.new("L", area, 0)
    gd = ImageDraw.Draw(glows)
    for fx in (0.27, 0.73):
        gd.ellipse((area[0] * fx - 170, area[1] * 0.5 - 90, area[0] * fx + 170,
                    area[1] * 0.5 + 90), fill=90)
    glows = glows.filter(ImageFilter.GaussianBlur(60))
    lit = paint.add(crop, _glows_rgb(glows, area))
    renderer = _render_models(area, [(ships[1], left), (ships[0], right)], textures,
                              light=(0.25, 0.45, 1.0), background=lit)
    image.paste(renderer.image(), box[:2])

    title = paint.font(paint.BOLD, int(66 * k))
    tx, ty = screen.point(0.5, 0.075)
    paint.lettering(image, (tx, ty), "VALDRUN", title, fill=paint.GOLD, anchor="mt",
                    outline_width=4, shadow=6, spacing=int(10 * k),
                    glow_colour=(255, 140, 20), glow_radius=14)
    tag = paint.font(paint.CONDENSED_BOLD, int(17 * k))
    sx, sy = screen.point(0.5, 0.075 + 66 / 480 + 0.012)
    paint.lettering(image, (sx, sy), "TWO SHIPS  •  ONE SKY  •  NO MERCY", tag,
                    fill=(190, 200, 235), anchor="mt", outline_width=2, shadow=3,
                    spacing=int(2 * k))

    label = paint.font(paint.BOLD, int(19 * k))
    for rect, text, colour in ((layout.CHOICE_LEFT, "LEFT SHIP  (O)", paint.CYAN),
                               (layout.CHOICE_RIGHT, "RIGHT SHIP  (P)", (255, 96, 72))):
        x0, y0, x1, y1 = layout.choice_box(rect)
        # A frame the control picture sits in, and the label over it.
        a = screen.point(x0, y0)
        b = screen.point(x1, y1)
        pad = 5 * k
        frame = Image.new("L", screen.size, 0)
        ImageDraw.Draw(frame).rounded_rectangle((a[0] - pad, a[1] - pad, b[0] + pad, b[1] + pad),
                                                radius=int(6 * k), fill=255)
        image = paint.add(image, paint.glow(frame, colour, 10 * k, 0.9))
        ImageDraw.Draw(image).rounded_rectangle((a[0] - pad, a[1] - pad, b[0] + pad, b[1] + pad),
                                                radius=int(6 * k), fill=(6, 9, 20),
                                                outline=colour, width=max(2, int(2 * k)))
        lx, ly = screen.point((x0 + x1) / 2, y0 - 0.024)
        paint.lettering(image, (lx, ly), text, label, fill=colour, anchor="mb",
                        outline_width=3, shadow=4)

    keys = paint.font(paint.BOLD, int(16 * k))
    hint = paint.font(paint.CONDENSED_BOLD, int(13 * k))
    kx, ky = screen.point(0.045, 0.855)
    _key_line(image, (kx, ky), [("ENTER", "start"), ("ESC", "quit"), ("F1", "full screen")],
              keys, k)
    hx, hy = screen.point(0.045, 0.925)
    paint.lettering(image, (hx, hy), "O and P change the controls", hint,
                    fill=(170, 180, 215), anchor="lm", outline_width=2, shadow=2)
    save_jpeg(image.resize((1024, 1024), Image.LANCZOS), path)


def _glows_rgb(glows, area):
    """Cyan light on the left half, crimson on the right, for the two ships."""
    left = paint.tint(glows, paint.CYAN)
    right = paint.tint(glows, paint.RED)
    mask = Image.new("L", area, 0)
    ImageDraw.Draw(mask).rectangle((area[0] // 2, 0, area[0], area[1]), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(40))
    return Image.composite(right, left, mask)


def _key_line(image, xy, pairs, typeface, k):
    """Keycaps with their meaning: [ENTER] start  [ESC] quit ..."""
    draw = ImageDraw.Draw(image)
    x, y = xy
    for key, meaning in pairs:
        width = draw.textlength(key, font=typeface)
        pad_x, half_h = 7 * k, 13 * k
        draw.rounded_rectangle((x, y - half_h, x + width + 2 * pad_x, y + half_h),
                               radius=int(4 * k), fill=(230, 232, 245), outline=(90, 96, 130),
                               width=max(2, int(2 * k)))
        draw.text((x + pad_x, y), key, font=typeface, fill=(20, 24, 44), anchor="lm")
        x += width + 2 * pad_x + 8 * k
        paint.lettering(image, (x, y), meaning, typeface, fill=paint.OFF_WHITE, anchor="lm",
                        outline_width=2, shadow=3)
        x += draw.textlength(meaning, font=typeface) + 26 * k


# Control pictures: 256 x 128, shown about 110 x 55 pixels in a 640 x 480 window, so the
# shapes are big and the words few.
CHOICE_SIZE = (256, 128)
KEY_FACE = (232, 234, 246)
KEY_EDGE = (70, 76, 110)
KEY_TEXT = (18, 22, 40)


def _keycap(draw, box, label=None, typeface=None, arrow=None, hot=False):
    x0, y0, x1, y1 = box
    face = (255, 214, 90) if hot else KEY_FACE
    draw.rounded_rectangle((x0, y0 + 3, x1, y1 + 3), radius=7, fill=(10, 12, 24))
    draw.rounded_rectangle(box, radius=7, fill=face, outline=KEY_EDGE, width=2)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    if arrow is not None:
        s = min(x1 - x0, y1 - y0) * 0.28
        points = {"up": [(cx, cy - s), (cx + s, cy + s * 0.7), (cx - s, cy + s * 0.7)],
                  "down": [(cx, cy + s), (cx + s, cy - s * 0.7), (cx - s, cy - s * 0.7)],
                  "left": [(cx - s, cy), (cx + s * 0.7, cy - s), (cx + s * 0.7, cy + s)],
                  "right": [(cx + s, cy), (cx - s * 0.7, cy - s), (cx - s * 0.7, cy + s)]}
        draw.polygon(points[arrow], fill=KEY_TEXT)
    if label:
        draw.text((cx, cy + 1), label, font=typeface, fill=KEY_TEXT, anchor="mm")


def _choice_panel(accent):
    image = paint.vertical_gradient(CHOICE_SIZE, (28, 38, 78), (8, 11, 26))
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, CHOICE_SIZE[0] - 1, CHOICE_SIZE[1] - 1), outline=accent, width=3)
    return image, draw


def control_keys(path, letters):
    """Four steering keys in a cross, the fire key beside them and one word for each."""
    image, draw = _choice_panel(paint.GOLD)
    cap = paint.font(paint.BOLD, 30)
    size, gap = 40, 4
    x0, y0 = 10, 16
    up, left, down, right = letters
    kinds = [(up, (x0 + size + gap, y0)), (left, (x0, y0 + size + gap)),
             (down, (x0 + size + gap, y0 + size + gap)),
             (right, (x0 + 2 * (size + gap), y0 + size + gap))]
    for name, (x, y) in kinds:
        if name in ("up", "down", "left", "right"):
            _keycap(draw, (x, y, x + size, y + size), arrow=name)
        else:
            _keycap(draw, (x, y, x + size, y + size), name, cap)
    word = paint.font(paint.CONDENSED_BOLD, 26)
    ctrl = paint.font(paint.BOLD, 25)
    side = "RIGHT" if up == "up" else "LEFT"
    _keycap(draw, (146, 44, 246, 92), "CTRL", ctrl, hot=True)
    draw.text((196, 25), side, font=word, fill=paint.OFF_WHITE, anchor="mm")
    draw.text((196, 123), "FIRE", font=paint.font(paint.BOLD, 22), fill=paint.GOLD,
              anchor="mb")
    image.save(path, "BMP")


def control_computer(path):
    """The computer pilot: a chip with a face, and the word."""
    image, draw = _choice_panel(paint.GOLD)
    cx, cy, s = 62, 64, 38
    for i in range(5):
        t = cy - s + 10 + i * (2 * s - 20) / 4
        draw.line((cx - s - 12, t, cx + s + 12, t), fill=(150, 160, 190), width=4)
        u = cx - s + 10 + i * (2 * s - 20) / 4
        draw.line((u, cy - s - 12, u, cy + s + 12), fill=(150, 160, 190), width=4)
    draw.rounded_rectangle((cx - s, cy - s, cx + s, cy + s), radius=8, fill=(40, 46, 70),
                           outline=paint.GOLD, width=3)
    for ex in (cx - 14, cx + 14):
        draw.ellipse((ex - 8, cy - 16, ex + 8, cy), fill=(120, 230, 255))
    draw.rectangle((cx - 18, cy + 10, cx + 18, cy + 16), fill=(120, 230, 255))
    big = paint.font(paint.BOLD, 46)
    paint.lettering(image, (186, 60), "CPU", big, fill=paint.OFF_WHITE, anchor="mm",
                    outline_width=2, shadow=2)
    draw.text((186, 106), "COMPUTER", font=paint.font(paint.CONDENSED_BOLD, 24),
              fill=paint.GOLD, anchor="mm")
    image.save(path, "BMP")


# Results: 2.2 x 2 units at 2.2 units away; the view cuts about 4.5 % off top and bottom.
RESULT_CANVAS = (1126, 1024)


def result(path, title, colour, glow_colour, ships, textures, poses, seed):
    screen = Screen(RESULT_CANVAS, layout.RESULT)
    w, h = screen.size
    image = space(screen.size, seed, nebula=1.0)
    light = Image.new("L", screen.size, 0)
    ImageDraw.Draw(light).ellipse((w * 0.12, h * 0.3, w * 0.88, h * 0.8), fill=150)
    image = paint.add(image, paint.tint(light.filter(ImageFilter.GaussianBlur(110)), glow_colour))
    image = paint.add(image, paint.stars(screen.size, 60, seed + 11, max_radius=3.0))

    box = (0, int(h * 0.26), w, int(h * 0.82))
    area = (box[2] - box[0], box[3] - box[1])
    renderer = _render_models(area, [(ships[i], pose) for i, pose in poses], textures,
                              light=(0.3, 0.5, 1.0), background=image.crop(box))
    image.paste(renderer.image(), box[:2])

    k = w / 640.0
    big = paint.font(paint.BOLD, int(52 * k) if len(title) > 6 else int(90 * k))
    tx, ty = screen.point(0.5, 0.17)
    paint.lettering(image, (tx, ty), title, big, fill=colour, anchor="mm", outline_width=5,
                    shadow=8, spacing=int(4 * k), glow_colour=glow_colour, glow_radius=18)
    small = paint.font(paint.CONDENSED_BOLD, int(18 * k))
    px, py = screen.point(0.5, 0.875)
    paint.lettering(image, (px, py), "press any key", small, fill=(200, 208, 235), anchor="mm",
                    outline_width=3, shadow=3, spacing=int(2 * k))
    save_jpeg(image.resize((1024, 1024), Image.LANCZOS), path)


# The icons' emblem: the logo's V on a five-by-five grid, each block dropping a brown shadow to
# the lower right, the upper rows in the light gold.
ICON_V = ["X...X", "X...X", "X...X", ".X.X.", "..X.."]
ICON_CANVAS = 512            # every icon is drawn at this size, then scaled
ICON_SHADOW = (60, 30, 6)
ICON_GOLD_LIGHT = (255, 226, 120)
ICON_LIGHT_ROWS = 2


def _icon_background():
    """Night blue, darker below, lit cyan from the upper left and crimson from the lower right."""
    big = ICON_CANVAS
    back = paint.vertical_gradient((big, big), (30, 42, 84), (6, 8, 20))
    glowing = paint.add(back, paint.tint(paint.radial((big, big), (100, 140), 300, 120, 0),
                                         paint.CYAN))
    return paint.add(glowing, paint.tint(paint.radial((big, big), (412, 380), 300, 120, 0),
                                         paint.RED))


def _icon_emblem(image, cell):
    """Draws the V centred across, an eighth of a cell low, its shadows first."""
    side = len(ICON_V) * cell
    ox, oy = (ICON_CANVAS - side) // 2, (ICON_CANVAS - side) // 2 + cell // 8
    draw = ImageDraw.Draw(image)
    blocks = [(r, ox + c * cell, oy + r * cell) for r, line in enumerate(ICON_V)
              for c, mark in enumerate(line) if mark == "X"]
    dx, dy = cell * 10 // 64, cell * 14 // 64
    for _, x, y in blocks:
        draw.rectangle((x + dx, y + dy, x + cell + dx, y + cell + dy), fill=ICON_SHADOW)
    for r, x, y in blocks:
        fill = ICON_GOLD_LIGHT if r < ICON_LIGHT_ROWS else paint.GOLD
        draw.rectangle((x, y, x + cell, y + cell), fill=fill)


def icon(path, size):
    """The desktop icon: a gold block V on a rounded night-blue tile, lit cyan and crimson."""
    big = ICON_CANVAS
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    tile = Image.new("L", (big, big), 0)
    ImageDraw.Draw(tile).rounded_rectangle((16, 16, big - 16, big - 16), radius=96, fill=255)
    image.paste(_icon_background(), (0, 0), tile)
    _icon_emblem(image, 64)
    image.resize((size, size), Image.LANCZOS).save(path, "PNG")


# The maskable icon's V is smaller than the tile's: its blocks' farthest corner, the upper
# left's, stays 11 pixels of 512 inside the safe zone's circle (radius 204.8).
MASKABLE_CELL = 56


def maskable_icon(path, size):
    """The page's maskable icon: the desktop icon's V on its background, to every edge."""
    image = _icon_background()
    _icon_emblem(image, MASKABLE_CELL)
    image.resize((size, size), Image.LANCZOS).save(path, "PNG")
