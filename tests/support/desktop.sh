# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the tests that play the game in a real window on an X server (sourced after
# script.sh): starting it, its window's size and place, pictures of it, a window manager.
# Set $source (the source tree), $deadline and, to start the game, $build first.
shot="$source/tests/support/shot.py"

# start_game [FOLDER]: the game in the data folder (or FOLDER), its window in $window, its
# messages in $err, a file of its own; with $game_libraries set, it loads its libraries from
# that folder first (LD_LIBRARY_PATH). A start that shows no window is given up on.
start_game() {
    started=$((${started:-0} + 1))
    err=$work/stderr.$started
    (
        cd "${1:-$source/data}" || exit
        [ -z "${game_libraries:-}" ] || export LD_LIBRARY_PATH=$game_libraries
        exec "$build/valdrun"
    ) 2>"$err" &
    pid=$!
    window=
    until_true $deadline game_window $pid || { give_up $pid "no window in $deadline s"; false; }
}
# give_up PID WHY: the game is ended, its evidence kept first (see keep_evidence).
give_up() {
    has_ended "$1" || keep_evidence "$1" "$2"
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# geometry: the window's size and place on the screen, as WIDTHxHEIGHT+X+Y.
geometry() {
    xwininfo -id "$window" 2>/dev/null |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
             /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}
size_is() { [ "$(geometry | sed 's/+.*//')" = "$1" ]; }
take() { window_shot "$pid" "$window" "$work/$1.png"; }
# screen_looks_like NAME: the whole screen, as a player sees it, shows the picture of shot NAME;
# a library's full screen may show it in a window of its own over the game's.
screen_looks_like() { window_shot "$pid" root "$work/now.png" && alike "$work/now.png" "$work/$1.png"; }
# take_lit NAME: a shot once the window shows a picture: a window just mapped, or back from an
# icon, is black until the game has drawn into it.
take_lit() { take "$1" && [ "$(convert "$work/$1.png" -format '%[fx:mean>0.02]' info:)" = 1 ]; }
reading() { window_reads "$pid" "$window" "$work/now.png"; }
# alike FILE FILE: two shots show the same picture, compared at the game's 640 by 480 (the
# menu's turning logo and the scaling of a full screen make up much less than this share).
alike() { [ "$(echo "$("$shot" differ "$1" "$2") < 0.06" | bc)" = 1 ]; }
# looks_like NAME: the window now shows the picture of shot NAME.
looks_like() { take_lit now && alike "$work/now.png" "$work/$1.png"; }
difference() { "$shot" differ "$work/now.png" "$work/$1.png"; }
says() { [ "$(reading)" = "$1" ]; }
# in_duel, both_hit, one_hit: the window shows a duel; one where both ships, or one, are hit.
in_duel() { case "$(reading)" in duel*) return 0 ;; esac; return 1; }
both_hit() { set -- $(reading); [ "$1" = duel ] && [ "$2" -lt 100 ] && [ "$3" -lt 100 ]; }
one_hit() { set -- $(reading); [ "$1" = duel ] && { [ "$2" -lt 100 ] || [ "$3" -lt 100 ]; }; }
# left_ship_down: the left ship is down at the bottom edge, in its corner below the planet's
# rim, where the right ship starts.
left_ship_down() { take now && "$shot" blue-at "$work/now.png" 30 440 150 478; }
printed() { grep -q -F -x "$1" "$err"; }
# managed: the window manager has taken the window on.
managed() { xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }

# start_window_manager NAME: one of Debian's window managers on this X server, once it has
# announced itself as the desktop's rules have it (_NET_SUPPORTING_WM_CHECK). It runs with a
# home of its own, so that it starts as on a new account whoever runs the tests. fluxbox sets
# its style's wallpaper through fbsetbg, which, failing, opens a dialog over the middle of the
# screen that takes the keyboard whenever it comes; its overlay keeps the style from setting
# one.
start_window_manager() {
    local home=$work/home-$1
    mkdir -p "$home/.fluxbox"
    echo 'background: none' >"$home/.fluxbox/overlay"
    case $1 in
    i3) HOME=$home i3 -c /dev/null >"$work/$1.log" 2>&1 & ;;  # i3's defaults: no configuration file
    *) HOME=$home "$1" >"$work/$1.log" 2>&1 & ;;
    esac
    until_true $deadline sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

# sdl_in PID: the SDL 1.2 the running game has loaded: "sdl12-compat" (from its own folder),
# or "classic FILE" with the file of the classic library. SDL 2 alone tells nothing: SDL_mixer
# brings it in with either, through the synthesizer it links.
sdl_in() {
    local file
    file=$(grep -o '/[^ ]*libSDL-1\.2\.so[^ ]*' "/proc/$1/maps" 2>/dev/null | head -n 1)
    case $file in
    '') ;;
    */sdl12-compat/*) echo sdl12-compat ;;
    *) echo "classic $file" ;;
    esac
}

# The tests' cache of what they fetch from Debian's archive, kept between runs outside the
# source tree: VALDRUN_ROOT_CACHE, by default /var/cache/valdrun-tests.
test_cache=$(realpath -m "${VALDRUN_ROOT_CACHE:-/var/cache/valdrun-tests}")
apt_deadline=1800  # seconds for another apt on this machine to let go of its lock
# apt_lists: apt's package lists brought up to date; apt-get update gives up at once while
# another apt holds the lists' lock, so it is tried until it gets through.
host_apt() {
    DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=$apt_deadline "$@" \
        >>"$work/host-apt.log" 2>&1
}
apt_lists() { until_true $apt_deadline host_apt update; }

# classic_sdl: the folder that holds the classic SDL 1.2 (1.2.15, Debian's libsdl1.2debian)
# in $classic; false, with the reason in $classic, where it cannot be had. The package cannot
# be installed beside sdl12-compat, which the build needs, so it is unpacked into the tests'
# cache once (its own dependencies come with `tools/deps.sh test`) and a game loads it from
# there. Tests running side by side fetch it once, under a lock.
classic_sdl() {
    local folder=$test_cache/libsdl1.2debian
    if ! [ -e "$folder/libSDL-1.2.so.0" ]; then
        mkdir -p "$test_cache" 2>/dev/null || { classic="cannot make $test_cache"; return 1; }
        (
            flock 9
            [ -e "$folder/libSDL-1.2.so.0" ] && exit 0
            scratch=$(mktemp -d "$test_cache/.libsdl1.2debian.XXXXXX") || exit 1
            trap 'rm -rf "$scratch"' EXIT
            cd "$scratch" &&
                { host_apt download libsdl1.2debian || { apt_lists && host_apt download libsdl1.2debian; }; } &&
                dpkg-deb -x libsdl1.2debian_*.deb unpacked &&
                mkdir lib && cp -a unpacked/usr/lib/*/libSDL-1.2.so.0* lib/ &&
                [ -e lib/libSDL-1.2.so.0 ] && mv lib "$folder"
        ) 9>"$test_cache/.libsdl1.2debian.lock"
    fi
    classic=$folder
    if ! [ -e "$folder/libSDL-1.2.so.0" ]; then
        classic="apt-get download libsdl1.2debian failed: $(tail -n 5 "$work/host-apt.log" 2>/dev/null)"
        return 1
    fi
    local missing
    missing=$(LD_LIBRARY_PATH=$folder ldd "$build/valdrun" | grep 'not found')
    [ -z "$missing" ] || { classic="it needs what is missing (tools/deps.sh test): $missing"; return 1; }
}
