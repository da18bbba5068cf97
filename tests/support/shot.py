#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads screenshots of the game's picture for the tests, of a desktop's window or a browser's
page; a Python test imports it. Every picture is first scaled to 640 by 480, the game's own 4:3
picture, so a window and a full screen compare.

    shot.py differ A.png B.png   the share of pixels (0 to 1) that differ plainly between A and B
    shot.py screen A.png         "menu", "result", or "duel LEFT RIGHT" with the ships' hit
                                 points read off the life bars
    shot.py blue-at A.png X0 Y0 X1 Y1   succeeds when the box holds a part of the blue ship
"""

import math
import os
import sys

from PIL import Image, ImageChops

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "artgen"))
import game  # noqa: E402

WIDTH, HEIGHT = 640, 480


def _ratio(header, name):
    """A constant of the game's headers, written as a number or as one number over another."""
    found = game.numbers(header, name)
    return found[0] / found[1] if len(found) == 2 else found[0]


# The life bars stand at the top of the duel, each with its thick end towards the middle: at
# full health LIFE_BAR_INNER_X units out from the centre, then LIFE_BAR_PER_POINT of a unit
# further for every point lost (match/gview.h), at their depth under the game's view
# (assets/hglstate.h): 14.486 pixels a unit across a 640-pixel picture.
_BAR_DEPTH = -_ratio("match/gview.h", "LIFE_BAR_Z")
_HALF_VIEW = math.tan(math.radians(_ratio("assets/hglstate.h", "FIELD_OF_VIEW_DEGREES") / 2))
PIXELS_PER_UNIT = (HEIGHT / 2) / (_BAR_DEPTH * _HALF_VIEW)
FULL_HEALTH_X = _ratio("match/gview.h", "LIFE_BAR_INNER_X") * PIXELS_PER_UNIT
PIXELS_PER_POINT = _ratio("match/gview.h", "LIFE_BAR_PER_POINT") * PIXELS_PER_UNIT
BAR_TOP = 9  # the row of the bars' straight top edge, in the life bar models' drawing


def _menu_box(quad):
    """The pixels (x0, y0, x1, y1) of one of the menu's choice pictures (screens/mmenu.h), a
    little inside its edges."""
    left, top, right, bottom, z = game.numbers("screens/mmenu.h", quad)
    depth = -(_ratio("app/hpicture.h", "PICTURE_FRAME_Z") + z)
    per_unit = (HEIGHT / 2) / (depth * _HALF_VIEW)
    x0, x1 = WIDTH / 2 + left * per_unit, WIDTH / 2 + right * per_unit
    y0, y1 = HEIGHT / 2 - top * per_unit, HEIGHT / 2 - bottom * per_unit
    return (round(x0) + 4, round(y0) + 4, round(x1) - 4, round(y1) - 4)


# Where the menu shows the choice of control for the left and the right ship.
CHOICE_BOXES = (_menu_box("LEFT_CHOICE_QUAD"), _menu_box("RIGHT_CHOICE_QUAD"))


def load(path):
    return Image.open(path).convert("RGB").resize((WIDTH, HEIGHT), Image.BILINEAR)


def differ(a, b, box=(0, 0, WIDTH, HEIGHT)):
    """The share of pixels in the box (x0, y0, x1, y1) whose channels differ by more than 48
    in sum."""
    diff = ImageChops.difference(a.crop(box), b.crop(box)).convert("RGB")
    plain = sum(1 for (r, g, b) in diff.getdata() if r + g + b > 48)
    return plain / ((box[2] - box[0]) * (box[3] - box[1]))


def is_blue(pixel):
    r, g, b = pixel
    return b > 180 and r < 100


def is_orange(pixel):
    r, g, b = pixel
    return r > 200 and g < 140 and b < 100


def bar_end(image, outside, inward, is_bar):
    """How far in from the edge at `outside` a bar's straight top edge runs, or None. Walking
    along that edge keeps a ship that flies near the bars out of the reading."""
    x = outside
    while 0 <= x < WIDTH and not is_bar(image.getpixel((x, BAR_TOP))):
        x += inward
        if abs(x - outside) > WIDTH // 2:
            return None
    while 0 <= x + inward < WIDTH and is_bar(image.getpixel((x + inward, BAR_TOP))):
        x += inward
    return x


def bar_hit_points(image):
    """The hit points of the left and the right ship; a bar slid out of view reads as 0."""
    centre = WIDTH / 2
    left_end = bar_end(image, 0, 1, is_blue)
    right_end = bar_end(image, WIDTH - 1, -1, is_orange)
    left = 0 if left_end is None else 100 - (centre - FULL_HEALTH_X - (left_end + 1)) / PIXELS_PER_POINT
    right = 0 if right_end is None else 100 - (right_end - centre - FULL_HEALTH_X) / PIXELS_PER_POINT
    return left, right


def shows_result(image):
    """Whether the result picture shows: it leaves black bands at the left and right edges of
    the 4:3 picture while its middle is lit; the menu and the duel cover the whole picture."""
    edge = [image.getpixel((3, y)) for y in range(HEIGHT // 4, 3 * HEIGHT // 4, 8)]
    centre = [image.getpixel((WIDTH // 2 + dx, HEIGHT // 2)) for dx in range(-40, 40, 8)]
    return all(sum(p) < 30 for p in edge) and any(sum(p) > 60 for p in centre)


def is_title_yellow(pixel):
    r, g, b = pixel
    return r > 200 and g > 150 and b < 90


def shows_title(image):
    """Whether the menu's title stands at the top: the duel has nothing yellow up there."""
    yellow = sum(1 for y in range(30, 80, 2) for x in range(120, 520, 2)
                 if is_title_yellow(image.getpixel((x, y))))
    return yellow > 200


def colour_at(image, box, is_colour):
    """Whether the box holds more than a star's worth of pixels of the colour."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if is_colour(image.getpixel((x, y)))) > 20


def blue_at(image, box):
    """Whether the box holds a part of the blue ship."""
    return colour_at(image, box, is_blue)


def red_at(image, box):
    """Whether the box holds a part of the red ship, whose hull has the right bar's orange."""
    return colour_at(image, box, is_orange)


def screen(image):
    """"menu", "result", or "duel LEFT RIGHT" with the ships' hit points."""
    if shows_result(image):
        return "result"
    if shows_title(image):
        return "menu"
    return "duel %d %d" % tuple(round(points) for points in bar_hit_points(image))


def main():
    if sys.argv[1] == "differ":
        print("%.4f" % differ(load(sys.argv[2]), load(sys.argv[3])))
    elif sys.argv[1] == "screen":
        print(screen(load(sys.argv[2])))
    elif sys.argv[1] == "blue-at":
        sys.exit(0 if blue_at(load(sys.argv[2]), [int(v) for v in sys.argv[3:7]]) else 1)


if __name__ == "__main__":
    main()
