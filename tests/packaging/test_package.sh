#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as tools/package.sh makes it (the build's package/ folder): a second build
# of the same tree gives the same bytes; its control fields and files are what Debian and
# players expect, its dependencies name what the game opens at run time, lintian finds no
# error and no warning, and unpacked into a folder of its own (never installed on this
# machine) its launcher answers --help and --version, plays and closes with status 0, and the
# game's window carries the class that its menu entry names, so that a taskbar shows the
# entry's name and icon for it. Runs under Xvfb for that window.
set -u
build=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
source "$tree/tests/support/script.sh"
on_x_server 800x600 "$0" "$@"
export LC_ALL=C.UTF-8

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
revision=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$build/package/valdrun_${revision}_${arch}.deb
[ -f "$deb" ]; check "named valdrun_${revision}_${arch}.deb" $? "$(ls "$build/package" 2>&1)" || { finish; exit; }
[ "${revision%-*}" = "$version" ]; check "the package's version is the game's $version" $? "$revision"

# The same tree built again, in another folder, gives the same bytes.
"$tree/tools/package.sh" "$work/again" >"$work/log" 2>&1
check "a second build" $? "$(tail -n 20 "$work/log")"
cmp "$deb" "$work/again/${deb##*/}" >"$work/out" 2>&1
check "the second build gives the same bytes" $? "$(cat "$work/out")"

# Control fields: field, then its value.
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$build"/*.metainfo.xml)
while read -r field value; do
    actual=$(dpkg-deb --field "$deb" "$field")
    check "$field: $value" $([ "$actual" = "$value" ]; echo $?) "got '$actual'"
done <<END
Package valdrun
Version $revision
Architecture $arch
Section games
Homepage $homepage
END
for field in Maintainer Description Installed-Size; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ]; check "$field is given" $? "$(dpkg-deb --info "$deb")"
done

# Dependencies: first the SDL 1.2 the game is tested with, the classic one as the other
# choice; the libraries opened at run time (libGL by SDL; EGL by the model inspector, linked);
# and what the programs link, as dpkg-shlibdeps finds it.
depends=$(dpkg-deb --field "$deb" Depends)
IFS=, read -r -a groups <<<"$depends"
[ "$(echo "${groups[0]}" | xargs)" = "libsdl1.2-compat-shim | libsdl1.2debian (>= 1.2.15)" ]
check "sdl12-compat first, the classic SDL 1.2 as the other choice" $? "$depends"
for library in libgl1 libegl1 libsdl-image1.2 libsdl-mixer1.2 libglu1-mesa libpng16-16; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends"
    check "depends on $library" $? "$depends"
done

# The files: every one under /usr, owned by root, and exactly these. Debian keeps a game's
# programs in /usr/games and its data in /usr/share/games.
dpkg-deb --contents "$deb" >"$work/contents"
check "dpkg-deb --contents" $? ""
awk '$2 != "root/root"' "$work/contents" >"$work/out"
check "everything owned by root" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"
id=$(sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p' "$work/contents")
{
    echo games/valdrun games/valdrun-model libexec/valdrun/valdrun
    for file in "$tree"/data/*; do echo "share/games/valdrun/${file##*/}"; done
    echo "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    for icon in "$tree"/packaging/icons/valdrun-*.png; do
        size=${icon##*-}; size=${size%.png}
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo share/man/man6/valdrun.6.gz share/man/man1/valdrun-model.1.gz
    echo share/doc/valdrun/copyright share/doc/valdrun/changelog.Debian.gz
    echo share/lintian/overrides/valdrun
} | tr ' ' '\n' | sed 's|^|./usr/|' | sort >"$work/expected"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort >"$work/files"
listing=$(diff "$work/expected" "$work/files")
check "the files are the game's, under /usr" $([ -n "$id" ] && [ -z "$listing" ]; echo $?) "id '$id': $listing"
awk '$1 ~ /^d/ && $6 !~ /^\.\/(usr\/)?$/ && $6 !~ /^\.\/usr\// {print $6}' "$work/contents" >"$work/out"
check "no folder outside /usr" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"
grep -E '\./usr/(games/.|libexec/valdrun/valdrun$)' "$work/contents" | awk '$1 != "-rwxr-xr-x"' >"$work/out"
check "programs are executable" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"

# The licence, machine-readable.
root=$work/root
dpkg-deb -x "$deb" "$root"
check "dpkg-deb -x" $? ""
copyright=$root/usr/share/doc/valdrun/copyright
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" &&
    grep -q '^License: GPL-3+$' "$copyright"
check "a machine-readable copyright file, GPL-3+" $? "$(head -n 12 "$copyright")"

# lintian: no error and no warning (its information tags are only printed).
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1
status=$?
check "lintian finds no error or warning" $status "$(cat "$work/lintian")"

# The launcher answers --help and --version without starting the game.
launcher=$root/usr/games/valdrun
"$launcher" --version >"$work/out" 2>&1
check "valdrun --version" $([ $? = 0 ] && [ "$(cat "$work/out")" = "valdrun $version" ]; echo $?) "$(cat "$work/out")"
"$launcher" --help >"$work/out" 2>&1
check "valdrun --help" $([ $? = 0 ] && grep -q '^Usage: valdrun' "$work/out"; echo $?) "$(cat "$work/out")"

# The launcher from the unpacked package plays in a temporary home and closes with status 0.
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
play_and_close "unpacked launcher" env SDL_VIDEODRIVER=offscreen "$launcher"

# In a real window the game's class, as SDL sets it, is the one the menu entry names.
unset SDL_VIDEODRIVER
"$launcher" 2>"$work/err" &
pid=$!
window=
until_true 120 game_window $pid
check "the game's window shows" $? "$(cat "$work/err")"
class=$(xprop -id "$window" WM_CLASS 2>&1 | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
named=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$id.desktop")
check "StartupWMClass is the window's class" $([ -n "$class" ] && [ "$class" = "$named" ]; echo $?) \
    "window class '$class', StartupWMClass '$named'"
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
check "the window's game closes with status 0" $([ $status = 0 ]; echo $?) "status $status: $(cat "$work/err")"

finish
