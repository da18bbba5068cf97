#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Composes what the game's screens will show from the files in data/, to judge the art.

    tools/artgen/mockup.py OUTDIR [--data DIR] [--width 640]

Writes menu.png (logo at a few angles), duel.png (ships, shots in flight, life bars at
several hit points) and won_l.png, won_r.png, remiza.png, each laid out with the game's
camera (45 degree vertical field of view, 4:3).
"""

import argparse
import math
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import layout  # noqa: E402
import tds  # noqa: E402
from raster import Pose, Renderer  # noqa: E402


def textures(data):
    return {name: Image.open(os.path.join(data, name))
            for name in os.listdir(data) if name.endswith(".jpg") or name.endswith(".bmp")}


def quad(image, size, where):
    """Where the game's textured quad lands on a black screen of this size."""
    width, height = size
    f = (height / 2) / math.tan(layout.HALF_FOV)
    w = 2 * where.half_width / where.depth * f
    h = 2 * where.half_height / where.depth * f
    screen = Image.new("RGB", size, (0, 0, 0))
    scaled = image.convert("RGB").resize((int(round(w)), int(round(h))), Image.LANCZOS)
    screen.paste(scaled, (int(round((width - w) / 2)), int(round((height - h) / 2))))
    return screen


def choice(screen, image, rect):
    width, height = screen.size
    left, top, right, bottom = layout.choice_box(rect)
    box = (int(round(left * width)), int(round(top * height)), int(round(right * width)),
           int(round(bottom * height)))
    screen.paste(image.convert("RGB").resize((box[2] - box[0], box[3] - box[1]), Image.LANCZOS),
                 box[:2])


def menu(data, size, angle, left_choice=1, right_choice=0):
    texs = textures(data)
    screen = quad(texs["menu.jpg"], size, layout.MENU_BACKDROP)
    renderer = Renderer(size[0], size[1], background=screen)
    logo = tds.read_3ds(os.path.join(data, "logo.3ds"))
    renderer.draw(logo, Pose(position=layout.LOGO_POSITION, yaw=angle, scale=layout.LOGO_SCALE),
                  textures=texs)
    screen = renderer.image()
    names = ["menu1.bmp", "menu2.bmp", "menu3.bmp"]
    choice(screen, texs[names[left_choice]], layout.CHOICE_LEFT)
    choice(screen, texs[names[right_choice]], layout.CHOICE_RIGHT)
    return screen


def duel(data, size, right_hp, left_hp, right_at, left_at, left_yaw, shots):
    texs = textures(data)
    screen = quad(texs["pozadi.jpg"], size, layout.DUEL_BACKDROP)
    renderer = Renderer(size[0], size[1], background=screen)
    right = tds.read_3ds(os.path.join(data, "ship.3ds"))
    left = tds.read_3ds(os.path.join(data, "ship2.3ds"))
    renderer.draw(right, Pose(position=right_at + (layout.SHIP_Z,)), textures=texs)
    renderer.draw(left, Pose(position=left_at + (layout.SHIP_Z,), yaw=left_yaw), textures=texs)
    models = {"zat.3ds": tds.read_3ds(os.path.join(data, "zat.3ds")),
              "zat2.3ds": tds.read_3ds(os.path.join(data, "zat2.3ds"))}
    for name, x, y, spin in shots:
        renderer.draw(models[name], Pose(position=(x, y, layout.SHIP_Z), yaw=spin),
                      textures=texs)
    bar_r = [tds.read_triangle(os.path.join(data, "lives_right.txt"))]
    bar_l = [tds.read_triangle(os.path.join(data, "lives_left.txt"))]
    lost_r = (100 - right_hp) * layout.BAR_STEP
    lost_l = (100 - left_hp) * layout.BAR_STEP
    renderer.draw(bar_r, Pose(position=(layout.BAR_ORIGIN + lost_r, layout.BAR_Y, layout.BAR_Z)),
                  lit=False)
    renderer.draw(bar_l, Pose(position=(-layout.BAR_ORIGIN - lost_l, layout.BAR_Y,
                                        layout.BAR_Z)), lit=False)
    return renderer.image()


def result(data, size, name):
    texs = textures(data)
    return quad(texs[name], size, layout.RESULT)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--data", default=os.path.join(os.path.dirname(os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))), "data"))
    parser.add_argument("--width", type=int, default=640)
    args = parser.parse_args()
    size = (args.width, args.width * 3 // 4)
    os.makedirs(args.out, exist_ok=True)
    for angle in (0, 50, 140):
        menu(args.data, size, angle).save(os.path.join(args.out, "menu_%d.png" % angle))
    menu(args.data, size, 20, 2, 2).save(os.path.join(args.out, "menu_cpu.png"))
    shots = [("zat.3ds", 8.0, -18.0, 0.0), ("zat.3ds", -2.0, -17.0, 60.0),
             ("zat2.3ds", -8.0, 14.0, 180.0 + 40.0), ("zat2.3ds", 4.0, 15.0, 180.0 + 80.0)]
    duel(args.data, size, 100, 100, (20.0, -18.0), (-20.0, 18.0), 180.0, shots).save(
        os.path.join(args.out, "duel_start.png"))
    duel(args.data, size, 35, 60, (6.0, 2.0), (-9.0, -3.0), 180.0, [
        ("zat.3ds", -1.0, 2.0, 20.0), ("zat2.3ds", -2.0, -3.0, 200.0),
        ("zat2.3ds", 12.0, -3.0, 260.0)]).save(os.path.join(args.out, "duel_mid.png"))
    duel(args.data, size, 5, 10, (-12.0, 8.0), (14.0, -6.0), 90.0, []).save(
        os.path.join(args.out, "duel_end.png"))
    for name in ("won_l.jpg", "won_r.jpg", "remiza.jpg"):
        result(args.data, size, name).save(os.path.join(args.out, name.replace(".jpg", ".png")))


if __name__ == "__main__":
    main()
