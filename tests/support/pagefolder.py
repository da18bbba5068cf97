# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's page folder (tools/web/page.py makes it) as the tests change it: copied, its list
of what the build made read and written again, a file of a data package found.

    build = read_build(folder)
    package, start, end = find_file(build, "menu.jpg")
"""

import json
import os
import re
import shutil

PAGE = "valdrun.html"
BUILD_LIST = re.compile(r'(<script id="build" type="application/json">)(.*?)(</script>)', re.S)


def copy(source, destination, gzipped=True):
    """A copy of the page's folder; without the gzipped twins when gzipped is False, so that a
    file changed in the copy is the one served."""
    shutil.rmtree(destination, ignore_errors=True)
    os.makedirs(destination)
    for name in os.listdir(source):
        if gzipped or not name.endswith(".gz"):
            shutil.copy(os.path.join(source, name), destination)
    return destination


def _page(folder):
    with open(os.path.join(folder, PAGE)) as text:
        return text.read()


def read_build(folder):
    return json.loads(BUILD_LIST.search(_page(folder)).group(2))


def write_build(folder, build):
    listed = json.dumps(build, sort_keys=True, separators=(",", ":"))
    page = BUILD_LIST.sub(lambda found: found.group(1) + listed + found.group(3), _page(folder))
    with open(os.path.join(folder, PAGE), "w") as text:
        text.write(page)


def find_file(build, name):
    """(package, start, end) of a data file in the build's packages."""
    for package in build["packages"]:
        for listed, start, end in package["files"]:
            if listed == name:
                return package, start, end
    raise KeyError(name)
