#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the desktop, a software centre and `man` read of the installed game: the manual pages
# format without a warning and name every option, command and message of the programs they
# describe; the metainfo and the desktop entry validate, name one application id with the
# icons, and show the README's screenshots; the release is the same everywhere it is named.
set -u
build=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
python=/usr/bin/python3
source "$tree/tests/support/script.sh"
prefix=$work/prefix
export LC_ALL=C.UTF-8

cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1
check "cmake --install" $? "$(cat "$work/log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# Manual pages: man's own warnings, as lintian asks for them, at a terminal's width.
pages=("$prefix"/share/man/man*/*.[0-9])
check "two manual pages" $([ ${#pages[@]} = 2 ]; echo $?) "${pages[*]}"
for page in "${pages[@]}"; do
    name=$(basename "$page")
    MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$work/warnings" >/dev/null
    check "$name formats" $? "$(cat "$work/warnings")"
    check "$name: no warnings" $([ ! -s "$work/warnings" ]; echo $?) "$(cat "$work/warnings")"
    # Wide enough that no message is broken over two lines, for reading back below.
    MANWIDTH=400 man -l "$page" >"$work/$name.txt" 2>/dev/null
done

# valdrun-model(1) names the commands and options the program takes: those in its usage and
# those its source compares arguments with, and no others.
"$prefix/bin/valdrun-model" 2>"$work/usage"
$python - "$work/valdrun-model.1.txt" "$work/usage" "$tree"/tools/model/*.cpp <<'PY' >"$work/out" 2>&1
import re, sys
page, usage, sources = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3:]
code = ''.join(open(s).read() for s in sources)
options = set(re.findall(r'--[a-z-]+', usage)) | set(re.findall(r'"(--[a-z-]+)"', code))
commands = set(re.findall(r'valdrun-model (\w+)', usage)) | set(re.findall(r'command == "(\w+)"', code))
assert len(options) >= 5 and len(commands) >= 2, (options, commands)
missing = [o for o in sorted(options) if not re.search(r'(?<![\w-])%s(?![\w-])' % o, page)]
missing += [c for c in sorted(commands) if not re.search(r'^ +%s\b' % c, page, re.M)]
assert not missing, 'not in the page: %s' % missing
extra = set(re.findall(r'(?<![\w-])--[a-z-]+', page)) - options
assert not extra, 'the program takes no %s' % sorted(extra)
print('ok')
PY
check "valdrun-model(1) names every command and option" $([ "$(cat "$work/out")" = ok ]; echo $?) "$(cat "$work/out")"

# Each page lists every message its programs print, word for word (a placeholder for each
# %-field): page, then the sources of its messages.
while read -r page sources; do
    $python - "$work/$page.txt" $sources <<'PY' >"$work/out" 2>&1
import re, sys
page = open(sys.argv[1]).read()
messages = []
for source in sys.argv[2:]:
    text = open(source).read()
    messages += re.findall(r'fprintf\(\s*stderr,\s*"((?:[^"\\]|\\.)*)"', text)
    messages += re.findall(r'echo "([^"]*)" >&2', text)
assert messages, 'no messages found'
missing = []
for message in set(messages):
    message = message.replace('\\n', '').strip()
    pattern = r'\s+'.join(re.escape(word) for word in message.split())
    pattern = re.sub(r'%(?:l?d|s)', r'\\S.*?', pattern.replace('\\%', '%'))
    if not re.search(pattern, page):
        missing.append(message)
assert not missing, 'not in the page: %s' % missing
print('ok')
PY
    check "$page lists every message" $([ "$(cat "$work/out")" = ok ]; echo $?) "$(cat "$work/out")"
done <<END
valdrun.6 $tree/app/*.cpp $tree/assets/*.cpp $tree/platform/desktop/hwindow.cpp $tree/platform/desktop/hdesktop.cpp $tree/platform/desktop/hmixer.cpp $tree/platform/desktop/hrecording.cpp $tree/platform/desktop/hnetduel.cpp $tree/platform/lockstep/hlockstep.cpp $tree/packaging/valdrun.in
valdrun-model.1 $tree/tools/model/*.cpp $tree/platform/desktop/hoffscreen.cpp
END

# The desktop entry and the metainfo validate.
entry=$(ls "$prefix"/share/applications/*.desktop)
id=$(basename "$entry" .desktop)
desktop-file-validate "$entry" >"$work/out" 2>&1
check "desktop-file-validate" $([ $? = 0 ] && [ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/out" 2>&1
check "appstreamcli validate --no-net" $? "$(cat "$work/out")"

# One id throughout; the screenshots are the README's pictures at their sizes; the release is
# the project's version, dated as in the changelog.
changelog=$tree/debian/changelog
released=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
$python - "$metainfo" "$entry" "$id" "$version" "$released" "$tree" <<'PY' >"$work/out" 2>&1
import os, re, sys, xml.etree.ElementTree as ET
from PIL import Image
metainfo, entry, id, version, released, tree = sys.argv[1:]
root = ET.parse(metainfo).getroot()
assert root.findtext('id') == id, root.findtext('id')
assert root.findtext('launchable[@type="desktop-id"]') == id + '.desktop'
assert re.search(r'^Icon=%s$' % re.escape(id), open(entry).read(), re.M), 'Icon= is not ' + id
readme = open(os.path.join(tree, 'README.md')).read()
shots = root.findall('screenshots/screenshot/image')
assert len(shots) >= 3, len(shots)
for image in shots:
    name = image.text.rsplit('/', 1)[-1]
    assert 'docs/' + name in readme, name + ' is not in the README'
    size = Image.open(os.path.join(tree, 'docs', name)).size
    assert size == (int(image.get('width')), int(image.get('height'))), (name, size)
release = root.find('releases/release')
assert (release.get('version'), release.get('date')) == (version, released), (release.attrib, version, released)
print('ok')
PY
check "one id, the README's screenshots, this release" $([ "$(cat "$work/out")" = ok ]; echo $?) "$(cat "$work/out")"
# The package's version is the game's release and the package's own revision.
[ "$(dpkg-parsechangelog -l "$changelog" -S Version | sed 's/-[^-]*$//')" = "$version" ]
check "the changelog's newest entry is this release" $? "$(head -n 1 "$changelog")"

# What the package is built with is what tools/deps.sh installs to build the game and its
# package: every Build-Depends of debian/control (debhelper-compat is debhelper's).
wanted=$(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/{/^Standards-Version/d;p}' "$tree/debian/control" |
    sed 's/^Build-Depends://; s/([^)]*)//g' | tr ',' '\n' | sed 's/[[:space:]]//g; s/^debhelper-compat$/debhelper/' |
    grep -v '^$' | sort -u)
installed=$(bash -c 'eval "$(sed -n "/^play_packages=(/,/^)/p; /^package_packages=(/p" "$1")"
    printf "%s\n" "${play_packages[@]}" "${package_packages[@]}"' _ "$tree/tools/deps.sh" | sort -u)
missing=$(comm -23 <(echo "$wanted") <(echo "$installed"))
check "tools/deps.sh installs every Build-Depends" $([ -n "$wanted" ] && [ -z "$missing" ]; echo $?) \
    "not in tools/deps.sh: $missing"

finish
