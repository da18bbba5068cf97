#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tells from a screenshot of the game's window whether the result picture is showing.

    tools/screenkind.py SHOT.png      (or the PNG on standard input)

Prints "result" or "other". The result picture leaves black bands at the left and right
edges of a 4:3 window while its middle is lit; the menu and the duel cover the whole window.
"""

import io
import sys

from PIL import Image


def screen_kind(image):
    """"result" or "other" for an RGB picture of the window."""
    w, h = image.size
    edge = [image.getpixel((3, y)) for y in range(h // 4, 3 * h // 4, 8)]
    centre = [image.getpixel((w // 2 + dx, h // 2)) for dx in range(-40, 40, 8)]
    black_edge = all(sum(p) < 30 for p in edge)
    lit_centre = any(sum(p) > 60 for p in centre)
    return "result" if black_edge and lit_centre else "other"


if __name__ == "__main__":
    source = open(sys.argv[1], "rb") if len(sys.argv) > 1 else sys.stdin.buffer
    print(screen_kind(Image.open(io.BytesIO(source.read())).convert("RGB")))
