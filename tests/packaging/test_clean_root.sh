#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A player's first install: the game's Debian package on a clean, minimal Debian 12 that has
# never seen a build of the game, installed with apt as a player installs it. Only then do we
# know that the package names every library the game needs (a build machine has them all, so
# nothing else finds a missing one), that its programs and manual pages are where a player
# looks for them, and that removing it leaves nothing behind.
#
#   tests/packaging/test_clean_root.sh BUILD_DIR SOURCE_DIR
#
# The package is the one BUILD_DIR/package/valdrun_VERSION_ARCH.deb. It is tried twice, each
# time in a fresh copy of the same root (bookworm, minbase, plus man-db as on any Debian
# system), once with each of Debian's two SDL 1.2 libraries:
#   A  whatever apt picks for the package alone: sdl12-compat over SDL 2
#      (libsdl1.2-compat-shim), the library the game is built and tested with;
#   B  the classic SDL 1.2.15 (libsdl1.2debian), asked for by name beside the package.
# In each, as an ordinary user with a clean environment:
#   - the launcher plays in a window on an X server of this machine under a window manager
#     (the menu, F1 to a full screen the picture fills and back to the window, a duel between
#     two computer pilots, Escape back to the menu, Escape to quit with status 0);
#   - without a display the game says so and ends with status 1, and valdrun-model dumps and
#     renders a ship from the installed data;
#   - man valdrun shows the page, valdrun --version and --help answer;
#   - apt-get remove --purge takes away every file and folder the package brought.
#
# The root is made once with mmdebstrap and kept as a tarball in VALDRUN_ROOT_CACHE (by default
# /var/cache/valdrun-tests), with the .debs apt downloads into it, so later runs download
# little. Delete the tarball to make the root afresh. Needs root and access to
# deb.debian.org. The whole test runs in a mount namespace of its own, so the mounts it makes
# in the roots (proc, sys, dev, the apt cache) are never seen by the machine and go with the
# test however it ends; they are also unmounted in order before any root is removed.
set -u
build=$(cd "$1" && pwd) && tree=$(cd "$2" && pwd) || exit 2
if [ "${3:-}" != --inside ]; then
    exec unshare --mount --propagation private bash "$0" "$build" "$tree" --inside
fi
source "$tree/tests/support/script.sh"
export LC_ALL=C.UTF-8
deadline=120      # seconds for a window or a picture, however busy the machine
source=$tree
source "$tree/tests/support/desktop.sh"  # also apt_lists, host_apt and $test_cache

cache=$test_cache
tarball=$cache/bookworm-minbase.tar
archives=$cache/archives
mirror=http://deb.debian.org/debian
sources=("deb $mirror bookworm main" "deb $mirror bookworm-updates main"
         "deb http://deb.debian.org/debian-security bookworm-security main")
games_path=/usr/local/bin:/usr/bin:/bin:/usr/games

# --- Mounts, and removing folders that had some ------------------------------------------------

# mounts_under FOLDER: the mount points below FOLDER, the latest first.
mounts_under() { awk -v under="$1/" 'index($5, under) == 1 {print $5}' /proc/self/mountinfo | tac; }
# unmount_under FOLDER: unmounts everything below it, the latest mount first (so /dev/pts
# before /dev); a mount still busy is detached lazily. True when nothing is mounted there.
unmount_under() {
    local point
    for point in $(mounts_under "$1"); do
        umount "$point" 2>/dev/null || umount -l "$point"
    done
    [ -z "$(mounts_under "$1")" ]
}
# remove_folder FOLDER: removes it, but never while anything is mounted below it: rm -rf
# through a bind mount of /dev would empty the machine's /dev.
remove_folder() {
    if unmount_under "$1"; then
        rm -rf --one-file-system "$1"
    else
        echo "left $1 in place: still mounted below it: $(mounts_under "$1" | xargs)" >&2
        return 1
    fi
}

game="" xvfb="" partial="" roots=$work
cleanup() {
    [ -z "$game" ] || kill -KILL "$game" 2>/dev/null
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
    [ -z "$partial" ] || rm -f "$partial"
    [ "$roots" = "$work" ] || remove_folder "$roots"
    remove_folder "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# --- The package, and the clean root ------------------------------------------------------------

# find_package: the package in ${packages[0]}; $found lists what the folder holds.
find_package() {
    local file
    found=$(find "$build/package" -maxdepth 1 -type f -printf '%f ' 2>/dev/null)
    packages=()
    for file in "$build"/package/valdrun_*_*.deb; do
        case ${file##*/} in *dbgsym*) continue ;; esac
        [ -f "$file" ] && packages+=("$file")
    done
    [ ${#packages[@]} = 1 ]
}

# need_mmdebstrap: installs Debian's mmdebstrap when it is missing.
need_mmdebstrap() {
    command -v mmdebstrap >/dev/null && return 0
    apt_lists && host_apt install -y --no-install-recommends mmdebstrap
}

# make_root_tarball: the clean root, made once. mmdebstrap writes to a temporary name in the
# cache that becomes the tarball only when complete, so an interrupted run leaves none.
make_root_tarball() {
    [ -f "$tarball" ] && return 0
    need_mmdebstrap || return 1
    partial=$(mktemp "$cache/.bookworm-minbase.XXXXXX") || return 1
    mmdebstrap --mode=root --variant=minbase --include=man-db --format=tar \
        bookworm "$partial" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1 &&
        chmod 644 "$partial" && mv "$partial" "$tarball" && partial=
}

# roots_folder: where the roots are unpacked, one at a time. A root with the game installed
# takes some 600 MB, more than a small tmpfs holds.
roots_folder() {
    local free
    free=$(df --output=avail -k "$work" | tail -n 1)
    if [ "$free" -lt $((3 * 1024 * 1024)) ]; then
        roots=$(mktemp -d /var/tmp/valdrun-roots.XXXXXX)
    fi
}

# --- Inside a root ------------------------------------------------------------------------------

# new_root NAME: a fresh copy of the clean root in $root, with proc, sys and dev mounted, the
# apt cache of this machine's tests bound in, and the machine's name servers. dpkg skips its
# calls to fsync there, as in a container image: the root lives for one run, and on a busy
# machine the syncs would take most of the install's time.
new_root() {
    root=$roots/$1
    mkdir -p "$root" "$archives" &&
        tar --numeric-owner -xpf "$tarball" -C "$root" &&
        mount -t proc proc "$root/proc" &&
        mount --rbind /sys "$root/sys" &&
        mount --rbind /dev "$root/dev" &&
        mount --bind "$archives" "$root/var/cache/apt/archives" &&
        cp -L /etc/resolv.conf "$root/etc/resolv.conf" &&
        echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
}
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# make_player: the user `player`, with a home; "${as_player[@]}" COMMAND runs COMMAND as that
# user in a clean environment, and is COMMAND's own process (chroot and env exec it).
make_player() {
    in_root useradd --create-home --shell /bin/bash player || return 1
    local uid gid
    uid=$(in_root id -u player) && gid=$(in_root id -g player) || return 1
    as_player=(chroot --userspec="$uid:$gid" --groups="$gid" "$root" /usr/bin/env -i
               HOME=/home/player USER=player LOGNAME=player "PATH=$games_path")
}

# installed_sdl: which of the two SDL 1.2 libraries dpkg has installed.
installed_sdl() {
    in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' \
        libsdl1.2-compat-shim libsdl1.2debian 2>/dev/null | awk '$1 == "ii" {print $2}' | xargs
}

# install_game SDL [PACKAGE...]: apt installs the package (and PACKAGEs) as a player would;
# SDL is the SDL 1.2 library that must come with it.
install_game() {
    local deb=${packages[0]}
    cp "$deb" "$root/tmp/" || return 1
    in_root apt-get -q update >"$work/apt.log" 2>&1
    check "$run: apt-get update" $? "$(tail -n 20 "$work/apt.log")" || return 1
    in_root sh -c 'cd /tmp && exec "$@"' sh apt-get -q install -y "./${deb##*/}" "${@:2}" \
        >>"$work/apt.log" 2>&1
    check "$run: apt-get install ./${deb##*/} ${*:2}" $? "$(tail -n 30 "$work/apt.log")" || return 1
    local sdl
    sdl=$(installed_sdl)
    [ "$sdl" = "$1" ]
    check "$run: the SDL 1.2 installed is $1" $? "installed: '$sdl'"
    make_player
    check "$run: a user to play" $? "useradd failed"
}

# screen_reads: what the game's window shows, the window looked for afresh each time.
screen_reads() { game_window "$game" && window_reads "$game" "$window"; }
shows_menu() { [ "$(screen_reads)" = menu ]; }
shows_duel() { case "$(screen_reads)" in duel*) true ;; *) false ;; esac; }
# runs_on SDL: the running game has the libraries of that SDL 1.2 loaded (see sdl_in).
runs_on() {
    case $1 in
    libsdl1.2-compat-shim) [ "$(sdl_in $game)" = sdl12-compat ] ;;
    *) case $(sdl_in $game) in classic*) true ;; *) false ;; esac ;;
    esac
}

# start_x: an X server of this machine for one run, as a fresh desktop session: a game that
# has set the keyboard's focus to its window leaves it nowhere when it ends, and without a
# window manager to move it, a game after it would get no key at all. The root reaches the
# server through Linux's abstract socket: a chroot keeps the network namespace, and the root
# has no /tmp/.X11-unix.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    until_true $deadline test -s "$work/display"
    check "$run: an X server" $? "$(cat "$work/xvfb.log")" || return 1
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}
stop_x() { kill "$xvfb" && wait "$xvfb"; xvfb=; }

# Pictures of the screen and of the game's window, compared as alike compares them.
screen_like() { window_shot "$game" root "$work/screen.png" && alike "$work/screen.png" "$1"; }
# window_picture FILE: a picture of the game's window, looked for afresh: a window of the game
# found while it started may be gone by the next look (seen with the classic SDL 1.2 under
# openbox).
window_picture() { game_window "$game" && window_shot "$game" "$window" "$1"; }
window_like() { window_picture "$work/now.png" && alike "$work/now.png" "$1"; }
window_size_is() { game_window "$game" && size_is "$1"; }

# full_screen_and_back: F1 fills the screen with the menu's picture, and a second F1 gives the
# 640 by 480 window back with the picture whole.
full_screen_and_back() {
    until_true $deadline window_picture "$work/menu-window.png"
    check "$run: a picture of the menu's window" $? "none"
    xdotool key F1
    until_true $deadline screen_like "$work/menu-window.png"
    check "$run: F1 fills the screen with the menu" $? \
        "$("$shot" differ "$work/screen.png" "$work/menu-window.png") of it differs"
    xdotool key F1
    until_true $deadline window_size_is 640x480
    check "$run: a second F1 gives the 640 by 480 window back" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
    until_true $deadline window_like "$work/menu-window.png"
    check "$run: with the whole picture" $? "$("$shot" differ "$work/now.png" "$work/menu-window.png") of it differs"
}

# play SDL: the launcher in a window under a window manager, full screen and back, both ships
# to the computer, a duel, back to the menu, and quit.
play() {
    start_x || return 1
    # openbox, as a desktop has one: it makes windows full screen when the game asks. It goes
    # with the X server.
    start_window_manager openbox
    check "$run: a window manager" $? "$(cat "$work/openbox.log")"
    local err=$work/$run_name.stderr
    "${as_player[@]}" DISPLAY="$DISPLAY" valdrun 2>"$err" &
    game=$! window=
    until_true $deadline game_window $game
    check "$run: the launcher opens the game's window" $? "none: $(cat "$err")" || {
        give_up $game "no window in $deadline s"; game=; stop_x; return 1; }
    runs_on "$1"
    check "$run: the game runs on $1" $? "$(grep -o '/[^ ]*libSDL[^ ]*' "/proc/$game/maps" | sort -u | xargs)"
    until_true $deadline shows_menu
    check "$run: the menu shows" $? "reads '$(screen_reads)'"
    full_screen_and_back
    xdotool key o p p Return
    until_true $deadline shows_duel
    check "$run: o p p Enter starts a duel of two computer pilots" $? "reads '$(screen_reads)'"
    xdotool key Escape
    until_true $deadline shows_menu
    check "$run: Escape in the duel returns to the menu" $? "reads '$(screen_reads)'"
    xdotool key Escape
    ended_with $game 0
    check "$run: Escape in the menu ends the game with status 0" $? "status $status: $(cat "$err")"
    game=
    [ ! -s "$err" ]
    check "$run: nothing on standard error" $? "$(cat "$err")"
    stop_x
}

# data_folder: where the package put the game's data.
data_folder() {
    [ -f "$root/usr/share/games/valdrun/ship.3ds" ] && echo /usr/share/games/valdrun
}
# in_data COMMAND...: COMMAND as the player, without a display, in the data folder.
in_data() { "${as_player[@]}" sh -c 'cd "$1" && shift && exec "$@"' sh "$data" "$@"; }
# loaded_json FILE, not_flat_png FILE: true when FILE is that; otherwise they say why.
loaded_json() {
    /usr/bin/python3 - "$1" 2>&1 <<'END'
import json, sys
try:
    loaded = json.load(open(sys.argv[1])).get("loaded")
except Exception as error:
    sys.exit("not JSON: %s" % error)
sys.exit(0 if loaded is True else '"loaded" is %r' % loaded)
END
}
not_flat_png() {
    /usr/bin/python3 - "$1" 2>&1 <<'END'
import sys
from PIL import Image
try:
    image = Image.open(sys.argv[1])
except Exception as error:
    sys.exit(str(error))
if image.format != "PNG" or image.size != (128, 128):
    sys.exit("a %s picture of %dx%d" % ((image.format,) + image.size))
if len(image.convert("RGB").getcolors(128 * 128)) < 2:
    sys.exit("a single colour")
END
}

inspect_model() {
    data=$(data_folder)
    check "$run: the data is installed" $? "no ship.3ds in /usr/share/games/valdrun" || return 1
    in_data valdrun-model dump ship.3ds >"$work/dump" 2>"$work/err"
    check "$run: valdrun-model dump ship.3ds" $? "$(cat "$work/err")"
    local why
    why=$(loaded_json "$work/dump")
    check "$run: the dump is the loaded model's JSON" $? "$why: $(head -c 200 "$work/dump")"
    rm -f "$root/tmp/x.png"
    in_data valdrun-model render ship.3ds /tmp/x.png --size 128x128 >"$work/out" 2>&1
    check "$run: valdrun-model render ship.3ds" $? "$(cat "$work/out")"
    why=$(not_flat_png "$root/tmp/x.png")
    check "$run: the render is a 128x128 picture of a ship" $? "$why"
}

# no_display: started where no display can be reached, the game says so and ends with status 1,
# writing nothing else on the terminal.
no_display() {
    "${as_player[@]}" valdrun >"$work/out" 2>"$work/err"
    local status=$?
    [ $status = 1 ] && [ ! -s "$work/out" ] &&
        [ "$(cat "$work/err")" = "Unable to initialize SDL: no display could be reached (DISPLAY is not set)" ]
    check "$run: with no display, the game ends with status 1 and says why" $? \
        "status $status, stdout $(wc -c <"$work/out") bytes, stderr: $(cat "$work/err")"
}

read_manual() {
    "${as_player[@]}" MANWIDTH=80 MANPAGER=cat man -P cat valdrun >"$work/man" 2>"$work/err"
    local status=$?
    [ $status = 0 ] && grep -q VALDRUN "$work/man"
    check "$run: man valdrun" $? "status $status: $(cat "$work/err") $(head -n 5 "$work/man")"
    local option
    for option in --version --help; do
        "${as_player[@]}" valdrun $option >"$work/out" 2>&1
        status=$?
        [ $status = 0 ] && [ -s "$work/out" ]
        check "$run: valdrun $option" $? "status $status: $(head -n 5 "$work/out")"
    done
}

# remove_game: apt-get remove --purge leaves the package unknown to dpkg, and none of its files
# and folders behind, but for the folders other installed packages own too (/usr/share, ...).
remove_game() {
    in_root dpkg-query -L valdrun | grep -v '^/\.$' >"$work/listed"
    in_root apt-get -q remove --purge -y valdrun >"$work/apt.log" 2>&1
    check "$run: apt-get remove --purge valdrun" $? "$(tail -n 20 "$work/apt.log")" || return 1
    local state
    state=$(in_root dpkg-query -W -f='${db:Status-Abbrev}' valdrun 2>/dev/null)
    case $state in "" | ?n*) true ;; *) false ;; esac
    check "$run: dpkg no longer has valdrun" $? "its state: '$state'"
    local path left=() listed
    listed=$(wc -l <"$work/listed")
    while read -r path; do
        [ -e "$root$path" ] || [ -L "$root$path" ] || continue
        [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
        left+=("$path")
    done <"$work/listed"
    [ -s "$work/listed" ] && [ ${#left[@]} = 0 ]
    check "$run: none of its $listed files and folders remain" $? "left: ${left[*]}"
}

# try NAME LABEL SDL [PACKAGE...]: one install in a fresh root, as described at the top.
try() {
    run_name=$1 run=$2
    new_root "$1"
    if check "$run: a fresh root" $? "from $tarball (delete it to make it afresh)" &&
        install_game "${@:3}"; then
        play "$3"
        no_display
        inspect_model
        read_manual
        remove_game
    fi
    remove_folder "$root"
    check "$run: the root is unmounted and removed" $? "$root"
}

# --- The test -----------------------------------------------------------------------------------

find_package
check "one package in $build/package" $? \
    "expected one valdrun_VERSION_ARCH.deb (build the package first), found: ${found:-nothing}" ||
    { finish; exit; }
case $cache/ in "$tree"/*) false ;; *) true ;; esac
check "the cache is outside the source tree" $? "$cache is in $tree" || { finish; exit; }
mkdir -p "$cache"
make_root_tarball
check "a clean Debian 12 root" $? "$(tail -n 20 "$work/mmdebstrap.log" "$work/host-apt.log" 2>/dev/null)" ||
    { finish; exit; }
roots_folder

try a "A (the SDL 1.2 apt picks)" libsdl1.2-compat-shim
try b "B (the other SDL 1.2)" libsdl1.2debian libsdl1.2debian
finish
