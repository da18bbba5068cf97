"""Where the game puts things on screen: its camera and the quads its pictures are drawn on.

The camera has a 45 degree vertical field of view in a 4:3 window and looks down -z. Each
picture is stretched over a quad at some depth; the quad is a little larger than the view,
so the screen shows only a window of the picture, worked out here.
"""

import math

HALF_FOV = math.radians(22.5)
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


MENU_BACKDROP = Quad(18.0, 14.0, 32.2)      # "menu.jpg", behind everything
DUEL_BACKDROP = Quad(55.0, 43.0, 100.0)     # "pozadi.jpg"
RESULT = Quad(1.1, 1.0, 2.2)                # "won_l.jpg", "won_r.jpg", "remiza.jpg"

# The two control pictures: left, top, right, bottom in units at their depth.
CHOICE_DEPTH = 2.1
CHOICE_LEFT = (-0.66, -0.2, -0.26, -0.4)
CHOICE_RIGHT = (0.26, -0.2, 0.66, -0.4)

LOGO_POSITION = (8.0, -6.0, -22.2)          # where the logo turns, in the camera's frame
LOGO_SCALE = 0.4

# Life bars: origins at x = +-3 at full health, moved out this far for each lost hit point.
BAR_Y = 15.6
BAR_Z = -40.0
BAR_ORIGIN = 3.0
BAR_STEP = 0.1996007984031936
SHIP_Z = -50.0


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
