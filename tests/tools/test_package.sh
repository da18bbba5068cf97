#!/usr/bin/env bash
# The Debian package, made by CPack from the build folder as tools/package.sh makes it: its
# control fields and files are what Debian and players expect, lintian finds no error and no
# warning, and unpacked into a folder of its own (never installed on this machine) its
# launcher plays and closes with status 0, and the game's window carries the class that its
# menu entry names, so that a taskbar shows the entry's name and icon for it. Runs under Xvfb
# for that window.
set -u
build=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
if [ "${3:-}" != --inside ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$build" "$tree" --inside
fi
source "$tree/tests/support/script.sh"
export LC_ALL=C.UTF-8

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$work/packages/valdrun_${version}_${arch}.deb
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages") >"$work/log" 2>&1
check "cpack -G DEB" $? "$(cat "$work/log")"
[ -f "$deb" ]; check "named valdrun_${version}_${arch}.deb" $? "$(ls "$work/packages")"

# Control fields: field, then its value.
while read -r field value; do
    actual=$(dpkg-deb --field "$deb" "$field")
    check "$field: $value" $([ "$actual" = "$value" ]; echo $?) "got '$actual'"
done <<END
Package valdrun
Version $version
Architecture $arch
Section games
END
for field in Maintainer Description Homepage Depends Installed-Size; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ]; check "$field is given" $? "$(dpkg-deb --info "$deb")"
done

# The files: every one under /usr, owned by root, and exactly these. Debian keeps a game's
# programs in /usr/games.
dpkg-deb --contents "$deb" >"$work/contents"
check "dpkg-deb --contents" $? ""
awk '$2 != "root/root"' "$work/contents" >"$work/out"
check "everything owned by root" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"
id=$(sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p' "$work/contents")
{
    echo games/valdrun games/valdrun-model libexec/valdrun/valdrun
    for file in "$tree"/data/*; do echo "share/valdrun/${file##*/}"; done
    echo "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    for icon in "$tree"/packaging/icons/valdrun-*.png; do
        size=${icon##*-}; size=${size%.png}
        echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo share/man/man6/valdrun.6.gz share/man/man1/valdrun-model.1.gz
    echo share/doc/valdrun/copyright share/doc/valdrun/changelog.gz
} | tr ' ' '\n' | sed 's|^|./usr/|' | sort >"$work/expected"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort >"$work/files"
listing=$(diff "$work/expected" "$work/files")
check "the files are the game's, under /usr" $([ -n "$id" ] && [ -z "$listing" ]; echo $?) "id '$id': $listing"
awk '$1 ~ /^d/ && $6 !~ /^\.\/usr\// {print $6}' "$work/contents" >"$work/out"
check "no folder outside /usr" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"
grep -E '\./usr/(games/.|libexec/valdrun/valdrun$)' "$work/contents" | awk '$1 != "-rwxr-xr-x"' >"$work/out"
check "programs are executable" $([ ! -s "$work/out" ]; echo $?) "$(cat "$work/out")"

# Unpacked, never installed: what the rest of this test looks at and plays.
root=$work/root
dpkg-deb -x "$deb" "$root"
check "dpkg-deb -x" $? ""

# Depends is what dpkg-shlibdeps finds the package's programs need, not a list kept by hand.
mkdir -p "$work/shlibs/debian" && touch "$work/shlibs/debian/control"
elves=()
for file in "$root"/usr/games/* "$root"/usr/libexec/valdrun/*; do
    file -b "$file" | grep -q '^ELF' && elves+=("$file")
done
computed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]}" 2>"$work/err" | sed -n 's/^shlibs:Depends=//p')
depends=$(dpkg-deb --field "$deb" Depends)
check "Depends computed from ${#elves[@]} programs" \
    $([ ${#elves[@]} = 2 ] && [ -n "$computed" ] && [ "$depends" = "$computed" ]; echo $?) \
    "Depends: $depends; dpkg-shlibdeps: $computed $(cat "$work/err")"

# lintian: no error and no warning (its information tags are only printed).
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1
status=$?
check "lintian finds no error or warning" $status "$(cat "$work/lintian")"

# The launcher from the unpacked package plays in a temporary home and closes with status 0.
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
play_and_close "unpacked launcher" env SDL_VIDEODRIVER=offscreen "$root/usr/games/valdrun"

# In a real window the game's class, as SDL sets it, is the one the menu entry names.
unset SDL_VIDEODRIVER
"$root/usr/games/valdrun" 2>"$work/err" &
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
