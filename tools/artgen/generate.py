#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rebuilds every file of the game's data folder, and the icons, from nothing.

    tools/artgen/generate.py [--data DIR] [--icons DIR]

Defaults: data/ and packaging/icons/ of the repository; the icons are the desktop's and the
page's maskable one (tools/artgen/iconset.py). The output is the same, byte for
byte, on every run: all noise is seeded, nothing reads the clock, JPEG settings are fixed.
Needs Debian's python3-pil and the DejaVu fonts.
"""

import argparse
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import emblems  # noqa: E402
import iconset  # noqa: E402
import paint  # noqa: E402
import pictures  # noqa: E402
import ships  # noqa: E402
import tds  # noqa: E402
from raster import Pose  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))

SEED = 1701
RIGHT_BAR = (255, 92, 48)
LEFT_BAR = (40, 186, 255)
SHOT_CORE = (255, 252, 214)
RIGHT_SHOT = (238, 52, 30)
RIGHT_SHOT_HOT = (255, 170, 50)
LEFT_SHOT = (30, 150, 255)
LEFT_SHOT_HOT = (150, 236, 255)

SETTINGS = """640 480 0 0 2

Valdrun reads the five numbers above, in this order, and nothing after them.
  640   width of the window or screen in pixels (0: the desktop's)
  480   height in pixels (0: the desktop's)
  0     colour depth in bits per pixel (0: the desktop's)
  0     0 plays in a window, 1 in full screen (F1 switches while playing)
  2     texture filter: 0 sharp pixels, 1 smooth, 2 smooth with mipmaps
"""


def write_models(data):
    for design, make, name in ((ships.RED_DESIGN, ships.red_ship, "ship.3ds"),
                               (ships.BLUE_DESIGN, ships.blue_ship, "ship2.3ds")):
        tds.write_3ds(os.path.join(data, name), ships.materials(design), make())
        pictures.save_jpeg(ships.texture(design, SEED + len(name)),
                           os.path.join(data, design.texture))
    for name, colour, hot, prefix in (("zat.3ds", RIGHT_SHOT, RIGHT_SHOT_HOT, "red"),
                                      ("zat2.3ds", LEFT_SHOT, LEFT_SHOT_HOT, "blue")):
        materials, meshes = emblems.shot(colour, hot, SHOT_CORE, prefix)
        tds.write_3ds(os.path.join(data, name), materials, meshes)
    materials, meshes = emblems.logo()
    tds.write_3ds(os.path.join(data, "logo.3ds"), materials, meshes)

    note = ("Life bar of the %s ship: one unlit triangle, colour then three corners.\n"
            "The game draws it at the top of the screen and moves it outwards as hit\n"
            "points fall, so the bar shrinks into the screen's edge.\n")
    tds.write_triangle(os.path.join(data, "lives_right.txt"), RIGHT_BAR,
                       emblems.life_bar(1.0), note % "right")
    tds.write_triangle(os.path.join(data, "lives_left.txt"), LEFT_BAR,
                       emblems.life_bar(-1.0), note % "left")
    tds.write_triangle(os.path.join(data, "projectil.txt"), (255, 240, 200),
                       [(-0.5, -0.5, 0.0), (0.5, -0.5, 0.0), (0.0, 0.5, 0.0)],
                       "A spare shot model: loaded with the duel, never drawn.\n")
    with open(os.path.join(data, "kormo.txt"), "w", newline="\n") as out:
        out.write(SETTINGS)


def write_pictures(data):
    models = [tds.read_3ds(os.path.join(data, name)) for name in ("ship.3ds", "ship2.3ds")]
    textures = {d.texture: Image.open(os.path.join(data, d.texture))
                for d in (ships.RED_DESIGN, ships.BLUE_DESIGN)}
    pictures.backdrop(os.path.join(data, "pozadi.jpg"), SEED)
    pictures.control_keys(os.path.join(data, "menu1.bmp"), ("up", "left", "down", "right"))
    pictures.control_keys(os.path.join(data, "menu2.bmp"), ("W", "A", "S", "D"))
    pictures.control_computer(os.path.join(data, "menu3.bmp"))
    pictures.menu(os.path.join(data, "menu.jpg"), models, textures, SEED + 1)

    winner = {"left": (1, 212.0, -10.0, paint.CYAN, (40, 120, 255)),
              "right": (0, -32.0, 10.0, (255, 84, 64), (255, 70, 30))}
    for name, side in (("won_l.jpg", "left"), ("won_r.jpg", "right")):
        index, yaw, roll, colour, glow = winner[side]
        pose = Pose(position=(0.0, -0.15, -6.0), yaw=yaw, pitch=16.0, roll=roll)
        pictures.result(os.path.join(data, name), "%s SHIP WINS" % side.upper(), colour, glow,
                        models, textures, [(index, pose)], SEED + 20 + index)
    draw_poses = [(1, Pose(position=(-2.9, 0.2, -10.5), yaw=205.0, pitch=12.0, roll=-6.0)),
                  (0, Pose(position=(2.9, -0.2, -10.5), yaw=-25.0, pitch=12.0, roll=6.0))]
    pictures.result(os.path.join(data, "remiza.jpg"), "DRAW", paint.GOLD, (150, 90, 200),
                    models, textures, draw_poses, SEED + 30)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.path.join(REPO, "data"))
    parser.add_argument("--icons", default=os.path.join(REPO, "packaging", "icons"))
    args = parser.parse_args()
    os.makedirs(args.data, exist_ok=True)
    os.makedirs(args.icons, exist_ok=True)
    write_models(args.data)
    write_pictures(args.data)
    for size in iconset.DESKTOP_SIZES:
        pictures.icon(os.path.join(args.icons, iconset.desktop(size)), size)
    pictures.maskable_icon(os.path.join(args.icons, iconset.MASKABLE), iconset.MASKABLE_SIZE)


if __name__ == "__main__":
    main()
