#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Renders models from data/ at several yaws onto one sheet, to look at them.

    tools/artgen/preview.py OUT.png FILE... [--data DIR] [--yaws 0,45,90] [--pitch D]
        [--size N] [--scale S]

Each model is lit as the game lights it (one light from the viewer); a row per file.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import paint  # noqa: E402
import tds  # noqa: E402
from raster import Pose, Renderer  # noqa: E402


def load(path):
    if path.endswith(".txt"):
        return [tds.read_triangle(path)], False
    return tds.read_3ds(path), True


def textures_for(objects, folder):
    names = {o.material.texture for o in objects if o.material and o.material.texture}
    return {n: Image.open(os.path.join(folder, n)) for n in names}


def bounds(objects):
    points = [p for o in objects for p in o.positions]
    return [(min(p[i] for p in points), max(p[i] for p in points)) for i in range(3)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--data", default=None)
    parser.add_argument("--yaws", default="0,30,60,90,135,180")
    parser.add_argument("--pitch", type=float, default=0.0)
    parser.add_argument("--size", type=int, default=220)
    parser.add_argument("--scale", type=float, default=1.0)
    args = parser.parse_args()
    yaws = [float(y) for y in args.yaws.split(",")]
    size = args.size
    sheet = Image.new("RGB", (size * len(yaws), size * len(args.files)), (12, 16, 34))
    draw = ImageDraw.Draw(sheet)
    label = paint.font(paint.BOLD, 11)
    for row, path in enumerate(args.files):
        objects, lit = load(path)
        textures = textures_for(objects, args.data or os.path.dirname(path))
        box = bounds(objects)
        extent = max(hi - lo for lo, hi in box) * args.scale
        centre = tuple((lo + hi) / 2 * args.scale for lo, hi in box)
        for column, yaw in enumerate(yaws):
            renderer = Renderer(size, size, ortho_height=extent * 1.15, supersample=2,
                                background=Image.new("RGB", (size, size), (12, 16, 34)))
            pose = Pose(position=(0.0, 0.0, -50.0), yaw=yaw, pitch=args.pitch, scale=args.scale)
            shifted = Pose(position=tuple(-c for c in _turned(centre, pose)), yaw=yaw,
                           pitch=args.pitch, scale=args.scale)
            shifted.position = (shifted.position[0], shifted.position[1], -50.0)
            renderer.draw(objects, shifted, lit=lit, textures=textures)
            sheet.paste(renderer.image(), (column * size, row * size))
            draw.text((column * size + 4, row * size + 2),
                      "%s  yaw %g" % (os.path.basename(path), yaw), font=label,
                      fill=(150, 160, 190))
    sheet.save(args.out)


def _turned(point, pose):
    saved = pose.position
    pose.position = (0.0, 0.0, 0.0)
    p = pose.point(point)
    pose.position = saved
    return p


if __name__ == "__main__":
    main()
