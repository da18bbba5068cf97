# SPDX-License-Identifier: GPL-3.0-or-later
"""Facts of the game read from its own C++ headers, so that the art tools never keep a copy
that could drift: the names of the files it opens, and named constants of its screens.
"""

import os
import re

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _header(path):
    with open(os.path.join(SOURCE, path)) as source:
        return source.read()


# The headers that name the files the game opens: every file in the first, but the menu's
# pictures of the control types, which are named with the control types.
DATA_FILE_HEADERS = ("app/hdatafiles.h", "match/controltype.h")


def data_files():
    """The files the game opens by name, by the name of their constant in DATA_FILE_HEADERS."""
    text = "".join(_header(path) for path in DATA_FILE_HEADERS)
    return dict(re.findall(r'^\s*constexpr\s+const\s+char\s*\*\s*(\w+)\s*=\s*"([^"]+)"\s*;', text, re.M))


def file_list(name):
    """The file names of a list of app/hdatafiles.h (DATA_FILES, MENU_FILES), in its order."""
    text = _header(DATA_FILE_HEADERS[0])
    found = re.search(r"^\s*constexpr\s+const\s+char\s*\*\s*const\s+%s\s*\[\]\s*=\s*\{([^}]*)\}\s*;"
                      % re.escape(name), text, re.M)
    if not found:
        raise KeyError("%s has no list %s" % (DATA_FILE_HEADERS[0], name))
    files = data_files()
    return [files[constant] for constant in re.findall(r"\w+", found.group(1))]


def numbers(path, name):
    """The numbers a named constant of a header is initialised with, in order, as floats."""
    text = _header(path)
    found = re.search(r"\b%s(?:\[\d*\])?\s*=\s*(\{[^}]*\}|[^;]*);" % re.escape(name), text)
    if not found:
        raise KeyError("%s has no constant %s" % (path, name))
    return [float(n) for n in re.findall(r"-?\d+(?:\.\d*)?(?:[eE]-?\d+)?", found.group(1))]
