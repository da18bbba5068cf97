#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the game's page from what emscripten built: the folder to put on a web server.

    tools/web/page.py BUILD_DIR OUT_DIR [--data DIR]

BUILD_DIR holds emscripten's valdrun.js and valdrun.wasm; the page and its scripts come from
platform/web/, the data from data/ (or --data DIR), the icons from packaging/icons/. OUT_DIR,
which this owns and empties first, gets:

    valdrun.html              the page, its scripts inlined, with the list of what the build made
    valdrun-sw.js             the service worker that keeps the build for offline visits
    valdrun.HASH.js, .wasm    the game's code
    valdrun-menu.HASH.data    the files the game opens before its menu is first drawn
    valdrun-duel.HASH.data    the rest of its data files
    valdrun-sound.HASH.data   its sounds, which the page fetches last
    valdrun.HASH.webmanifest  what a browser needs to install the page, with its icons: the
                              desktop's of 192 and 512 pixels, and the maskable one for
                              launchers that cut their own shape out of it

and beside every file that gzip makes smaller, the same gzipped (NAME.gz), for a server that
sends files compressed (tools/web/serve.py). Every name but the page's and the worker's
carries a hash of its content: a browser may keep such a file for good, and a cache never mixes
two builds. The same input makes the same bytes.

The two packages' lists come from the game's own list of files (app/hdatafiles.h: MENU_FILES
first, then the rest of DATA_FILES), each with the pictures that its models name. A package is
its files one after the other; the page's list gives each file's place. The sounds
(SOUND_EFFECT_FILES and MUSIC_FILES) are a package apart, of those the data folder has: the
game plays without them, so a page fetches them after the rest.
"""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tools", "artgen"))
import game  # noqa: E402
import iconset  # noqa: E402
import tds  # noqa: E402

WEB = os.path.join(SOURCE, "platform", "web")
PAGE = "valdrun.html"
WORKER = "valdrun-sw.js"
SCRIPTS = ("keys.js", "touch.js", "pads.js", "screen.js", "duel.js", "sound.js", "page.js")  # inlined in this order
ICONS = os.path.join(SOURCE, "packaging", "icons")
# The manifest's icons, (file, size, purpose); the page's own is the smallest of the desktop's.
MANIFEST_ICONS = [(iconset.desktop(size), size, "any") for size in (192, 512)]
MANIFEST_ICONS += [(iconset.MASKABLE, iconset.MASKABLE_SIZE, "maskable")]
PAGE_ICON = iconset.desktop(48)
TOUCH_ICON = iconset.desktop(192)
HASH_LENGTH = 12  # hex digits of the content's hash in a name

MANIFEST = {
    "id": "valdrun",
    "name": "Valdrun",
    "short_name": "Valdrun",
    "description": "A two-player 3D arcade duel of two spaceships.",
    "start_url": PAGE,
    "scope": "./",
    "display": "fullscreen",
    "orientation": "landscape",
    "background_color": "#05070f",
    "theme_color": "#05070f",
}


def read(path):
    with open(path, "rb") as source:
        return source.read()


def with_pictures(names, data):
    """The names, each followed by the pictures its model names that are not listed yet."""
    listed = []
    for name in names:
        for wanted in [name] + (tds.textures(os.path.join(data, name)) if name.endswith(".3ds") else []):
            if wanted not in listed:
                listed.append(wanted)
    return listed


def packages(data):
    menu = with_pictures(game.file_list("MENU_FILES"), data)
    rest = [name for name in game.file_list("DATA_FILES") if name not in menu]
    duel = [name for name in with_pictures(rest, data) if name not in menu]
    return (("valdrun-menu", menu), ("valdrun-duel", duel))


def sounds(data):
    names = game.file_list("SOUND_EFFECT_FILES") + game.file_list("MUSIC_FILES")
    return [name for name in names if os.path.exists(os.path.join(data, name))]


def package(out, stem, names, data):
    """The files one after the other, written under a hashed name; its entry in the page's list."""
    content = b""
    files = []
    for name in names:
        bytes_ = read(os.path.join(data, name))
        files.append([name, len(content), len(content) + len(bytes_)])
        content += bytes_
    return {"url": out.hashed(stem, ".data", content), "size": len(content), "files": files}


class Folder:
    """The page's folder: files written under their own names or under hashed ones."""

    def __init__(self, path):
        self.path = path
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)

    def write(self, name, content):
        with open(os.path.join(self.path, name), "wb") as out:
            out.write(content)
        packed = gzip.compress(content, 9, mtime=0)
        if len(packed) < len(content):
            with open(os.path.join(self.path, name + ".gz"), "wb") as out:
                out.write(packed)
        return name

    def hashed(self, stem, suffix, content):
        digest = hashlib.sha256(content).hexdigest()[:HASH_LENGTH]
        return self.write("%s.%s%s" % (stem, digest, suffix), content)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("--data", default=os.path.join(SOURCE, "data"))
    args = parser.parse_args()
    out = Folder(args.out)

    glue = read(os.path.join(args.build, "valdrun.js"))
    wasm = read(os.path.join(args.build, "valdrun.wasm"))
    build = {
        "glue": {"url": out.hashed("valdrun", ".js", glue), "size": len(glue)},
        "wasm": {"url": out.hashed("valdrun", ".wasm", wasm), "size": len(wasm)},
        "packages": [],
    }
    for stem, names in packages(args.data):
        build["packages"].append(package(out, stem, names, args.data))
    build["sounds"] = package(out, "valdrun-sound", sounds(args.data), args.data)

    icons = {name: out.hashed(os.path.splitext(name)[0], ".png", read(os.path.join(ICONS, name)))
             for name in [name for name, _, _ in MANIFEST_ICONS] + [PAGE_ICON]}
    manifest = dict(MANIFEST, icons=[{"src": icons[name], "sizes": "%dx%d" % (size, size),
                                      "type": "image/png", "purpose": purpose}
                                     for name, size, purpose in MANIFEST_ICONS])
    manifest_name = out.hashed("valdrun", ".webmanifest",
                               json.dumps(manifest, indent=2, sort_keys=True).encode() + b"\n")

    # The build's version: the hash of every name it is made of, which carry their contents'.
    names = [build["glue"]["url"], build["wasm"]["url"]] + [p["url"] for p in build["packages"]]
    names += [build["sounds"]["url"]]
    names += [manifest_name] + list(icons.values())
    build["manifest"] = manifest_name
    scripts = [read(os.path.join(WEB, name)).decode() for name in SCRIPTS]
    build["version"] = hashlib.sha256("\n".join(names + scripts).encode()).hexdigest()[:HASH_LENGTH]
    build["worker"] = WORKER
    build_json = json.dumps(build, sort_keys=True, separators=(",", ":"))

    page = read(os.path.join(WEB, PAGE)).decode()
    page = page.replace("{{BUILD}}", build_json.replace("</", "<\\/"))
    page = page.replace("{{SCRIPTS}}", "\n".join("<script>\n%s</script>" % script for script in scripts))
    page = page.replace("{{ICON_192}}", icons[TOUCH_ICON]).replace("{{ICON_48}}", icons[PAGE_ICON])
    out.write(PAGE, page.encode())

    worker_build = {"version": build["version"], "page": PAGE, "files": names,
                    "mark": '"version":"%s"' % build["version"]}
    worker = read(os.path.join(WEB, WORKER)).decode()
    worker = worker.replace("{{WORKER_BUILD}}", json.dumps(worker_build, sort_keys=True))
    out.write(WORKER, worker.encode())


if __name__ == "__main__":
    main()
