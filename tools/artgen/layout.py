# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the game puts things on screen: its camera and the quads its pictures are drawn on.

The camera has a 45 degree vertical field of view in a 4:3 window and looks down -z. Each
picture is stretched over a quad at some depth; the quad is a little larger than the view,
so the screen shows only a window of the picture, worked out here.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game  # noqa: E402

HALF_FOV = math.radians(game.numbers("assets/hglstate.h", "FIELD_OF_VIEW_DEGREES")[0] / 2)
ASPECT = 4.0 / 3.0


class Quad:
    """A picture's quad: half width and half height in units, centred at a depth."""

    def __init__(self, half_width, half_height, depth):
        self.half_width = half_width
        self.half_height = half_height
        self.depth = depth

    def seen(self):
        """Shares of the quad's width and height that the screen shows (above 1: bands)."""
        view_h = self.depth * math.tan(HALF_FOV)
        return view_h * ASPECT / self.half_width, view_h / self.half_height


# The menu and the result draw their quads in a frame this far in front of the camera.
FRAME_Z = game.numbers("app/hpicture.h", "PICTURE_FRAME_Z")[0]


def framed(header, name):
    """A quad of a screen's picture frame (left, top, right, bottom, z) as a Quad."""
    left, top, right, bottom, z = game.numbers(header, name)
    return Quad((right - left) / 2, (top - bottom) / 2, -(z + FRAME_Z))


MENU_BACKDROP = framed("screens/mmenu.h", "MENU_BACKDROP_QUAD")    # "menu.jpg", behind everything
DUEL_BACKDROP = Quad(game.numbers("match/gbackground.h", "BACKDROP_HALF_WIDTH")[0],
                     game.numbers("match/gbackground.h", "BACKDROP_HALF_HEIGHT")[0],
                     -game.numbers("match/gbackground.h", "BACKDROP_Z")[0])  # "pozadi.jpg"
RESULT = framed("screens/mvictory.h", "RESULT_QUAD")                # the three result pictures

# The two control pictures: left, top, right, bottom in units at their depth.
_LEFT_CHOICE = game.numbers("screens/mmenu.h", "LEFT_CHOICE_QUAD")
_RIGHT_CHOICE = game.numbers("screens/mmenu.h", "RIGHT_CHOICE_QUAD")
CHOICE_DEPTH = -(_LEFT_CHOICE[4] + FRAME_Z)
CHOICE_LEFT = tuple(_LEFT_CHOICE[:4])
CHOICE_RIGHT = tuple(_RIGHT_CHOICE[:4])

_LOGO = game.numbers("screens/mmenu.h", "LOGO_OFFSET")
LOGO_POSITION = (_LOGO[0], _LOGO[1], _LOGO[2] + FRAME_Z)   # where the logo turns, camera frame
LOGO_SCALE = game.numbers("screens/mmenu.h", "LOGO_SCALE")[0]

# Life bars: origins at x = +-3 at full health, moved out this far for each lost hit point.
BAR_Y = game.numbers("match/gview.h", "LIFE_BAR_Y")[0]
BAR_Z = game.numbers("match/gview.h", "LIFE_BAR_Z")[0]
BAR_ORIGIN = game.numbers("match/gview.h", "LIFE_BAR_INNER_X")[0]
_BAR_SLIDE, _BAR_SLIDE_POINTS = game.numbers("match/gview.h", "LIFE_BAR_PER_POINT")  # a quotient
BAR_STEP = _BAR_SLIDE / _BAR_SLIDE_POINTS
SHIP_Z = game.numbers("match/gengine.h", "RIGHT_SHIP_START")[2]


def half_view_width(depth):
    """Units from the centre to the screen's side edge at a depth."""
    return depth * math.tan(HALF_FOV) * ASPECT


def screen_fraction(x, y, depth):
    """The point (x, y) at a depth as fractions of the screen across and down."""
    view_h = depth * math.tan(HALF_FOV)
    return 0.5 + x / (2.0 * view_h * ASPECT), 0.5 - y / (2.0 * view_h)


def choice_box(rect):
    """A control picture's rectangle as fractions of the screen: left, top, right, bottom."""
    left, top = screen_fraction(rect[0], rect[1], CHOICE_DEPTH)
    right, bottom = screen_fraction(rect[2], rect[3], CHOICE_DEPTH)
    return left, top, right, bottom
