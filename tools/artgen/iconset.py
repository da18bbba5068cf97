# SPDX-License-Identifier: GPL-3.0-or-later
"""The icons' names and sizes, shared by the generator, the checker and the page's build.

The desktop's icons are a rounded tile on a transparent square, one file a size. The page's
maskable icon is for launchers that cut their own shape (a circle, a rounded square) out of
it: its background runs to every edge, and the emblem keeps inside the safe zone, the central
circle whose diameter is 80% of the side, which every such shape contains.
"""

DESKTOP_SIZES = (48, 128, 192, 256, 512)
MASKABLE_SIZE = 512
MASKABLE = "maskable-%d.png" % MASKABLE_SIZE  # not valdrun-*.png: those are the desktop's
SAFE_ZONE_DIAMETER = 0.8                      # share of the side


def desktop(size):
    """The desktop icon's file name at a size."""
    return "valdrun-%d.png" % size
