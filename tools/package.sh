#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Valdrun from this tree, in one command:
#   tools/package.sh [FOLDER]     gives FOLDER/valdrun_VERSION_ARCH.deb (FOLDER: build-deb)
# dpkg-buildpackage builds it from debian/ in a copy of the tree inside FOLDER, so that what it
# leaves beside the source lands there too. Two builds of one commit give the same bytes: the
# time stamped into the package is the commit's.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package

out=$(mkdir -p "${1:-build-deb}" && cd "${1:-build-deb}" && pwd)
source=$out/valdrun
rm -rf "$source" "$out"/valdrun_* "$out"/valdrun-dbgsym_*
mkdir "$source"
# The tree's own files: no build folder, no Git history, not FOLDER itself.
inside=${out#"$PWD"/}
tar -c --exclude=./.git --exclude='./build*' --exclude=__pycache__ --exclude="./$inside" . |
    tar -x -C "$source"

if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
(cd "$source" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    exit 1
}
rm -rf "$source"
ls "$out"/valdrun_*.deb
