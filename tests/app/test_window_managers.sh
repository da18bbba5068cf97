#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Full screen and the window's size under one of the desktop's window managers (openbox,
# fluxbox, icewm, i3) or none, on a 1024 by 768 screen, with each of Debian's SDL 1.2
# libraries: sdl12-compat, which the game is built with, and the classic SDL 1.2.15
# (libsdl1.2debian, unpacked from Debian's package into the tests' cache and loaded through
# LD_LIBRARY_PATH; /proc/PID/maps shows which one a game has loaded):
#   tests/app/test_window_managers.sh BUILD_DIR SOURCE_DIR WINDOW_MANAGER|none
# - For each setting, a window (640 480 0 0 2), full screen (640 480 0 1 2) and full screen at
#   the desktop's size (0 0 0 1 2): the start gives the screen, or the window the settings ask
#   for (three quarters of the screen for a 0), whole and on the screen.
# - Ten F1 round trips from each: full screen fills the screen with the picture, and the window
#   comes back every time at the same size and place (where it was moved to before the first
#   F1, for a window), with the whole picture. Where full screen is the window manager's to
#   give (sdl12-compat) and there is none, F1 is refused with the game's message and the
#   window stays as it was; the classic library makes full screen itself.
# - A window resized from outside (xdotool, as a window manager may; i3 tiling it) shows the
#   whole picture at its new size, as a window opened at that size shows it.
# - Nothing on standard error but the game's documented messages.
# Every step waits for what it needs, with a generous deadline; nothing waits a fixed time.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
manager=$3
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=60  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"
screen=1024x768
refused="Unable to toggle fullscreen: no window manager on this desktop makes windows full screen"
round_trips=10

# folder SETTINGS: a data folder whose kormo.txt holds SETTINGS.
folder() {
    local dir=$work/${1// /_}
    mkdir -p "$dir" && cp "$source"/data/* "$dir/" && printf '%s\n' "$1" >"$dir/kormo.txt"
    echo "$dir"
}
on_screen() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]
}
# only_documented: standard error holds no line but the refusal of full screen.
only_documented() { ! grep -v -x -F "$refused" "$err" >/dev/null; }
# keys_to_game: the game's window has the keyboard, as a player's click gives it: with no
# window manager the keyboard stays where the last game left it, and a window manager may hand
# it to another window when one opens or closes.
has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
managing=  # the window manager runs
ask_keys() {
    if [ -z "$managing" ]; then
        xdotool windowfocus "$window" 2>/dev/null
    else
        xdotool windowactivate "$window" 2>/dev/null
    fi
    has_keys
}
keys_to_game() { until_true $deadline ask_keys; }
# begin [FOLDER]: the game started, on the library being tried, and its window given the
# keyboard.
begin() {
    start_game "$@" || return
    runs_on_library
    check "$library: the game runs on $library" $? "it has loaded: $(sdl_in $pid)"
    [ -z "$managing" ] || until_true $deadline managed || return
    keys_to_game
}
quit() {
    keys_to_game
    check "$1: the window takes the keyboard" $? "it stays with $(xdotool getwindowfocus)"
    xdotool key Escape
    ended_with $pid 0
    check "$1: Escape ends the game with status 0" $? "status $status"
    only_documented
    check "$1: nothing on standard error but the game's messages" $? "$(cat "$err")"
}

# The libraries: sdl12-compat as installed, and the classic one from the tests' cache.
classic_sdl
check "the classic SDL 1.2, unpacked from Debian's package" $? "$classic"
classic_ready=$?
use_library() {
    library=$1
    case $1 in
    classic) game_libraries=$classic ;;
    *) game_libraries= ;;
    esac
}
runs_on_library() {
    case $library in
    classic) [ "$(sdl_in $pid)" = "classic $(realpath "$classic/libSDL-1.2.so.0")" ] ;;
    *) [ "$(sdl_in $pid)" = sdl12-compat ] ;;
    esac
}
libraries=sdl12-compat
[ $classic_ready != 0 ] || libraries="$libraries classic"
# gives_full_screen: the game gets full screen here: from the window manager with
# sdl12-compat, from the classic library itself with or without one.
gives_full_screen() { [ "$library" = classic ] || [ "$manager" != none ]; }

# The reference: the menu as a 640 by 480 window shows it, with no window manager around it;
# the classic library draws the same picture.
use_library sdl12-compat
begin "$(folder '640 480 0 0 2')"
check "a window" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
until_true $deadline take_lit menu
check "the menu's picture" $? "the window stays dark"
quit "reference"
if [ $classic_ready = 0 ]; then
    use_library classic
    begin "$(folder '640 480 0 0 2')"
    check "classic: a window" $? "none in $deadline s: $(cat "$err")"
    until_true $deadline looks_like menu
    check "classic: the same menu's picture" $? "$(difference menu) of it differs"
    quit "classic reference"
fi

if [ "$manager" != none ]; then
    start_window_manager "$manager"
    check "$manager runs" $? "$(cat "$work/$manager.log")" || { finish; exit; }
    managing=yes
fi

# round_trips LABEL WINDOW_SIZE [PLACE]: ten times F1 to full screen and F1 back; the window
# comes back at WINDOW_SIZE, in the same place every time: PLACE (+X+Y) when given.
round_trips() {
    local label=$1 size=$2 home=${3:+$2$3} trip back
    for trip in $(seq 1 $round_trips); do
        xdotool key F1
        until_true $deadline size_is $screen
        check "$label: F1 $trip fills the screen" $? "$(geometry)" || return
        if [ "$trip" = 1 ] || [ "$trip" = $round_trips ]; then
            until_true $deadline screen_looks_like menu
            check "$label: F1 $trip: the picture fills the screen" $? "$(difference menu) of it differs"
        fi
        xdotool key F1
        until_true $deadline size_is "$size"
        back=$(geometry)
        check "$label: F1 $trip gives back the $size window" $? "$back"
        [ -n "$home" ] || home=$back
        [ "$back" = "$home" ] && on_screen "$back"
        check "$label: F1 $trip: in the same place, on the screen" $? "$back, first $home"
        if [ "$trip" = 1 ] || [ "$trip" = $round_trips ]; then
            until_true $deadline looks_like menu
            check "$label: F1 $trip: the picture is whole" $? "$(difference menu) of it differs"
        fi
    done
}

# moved_away: the window is moved to 100,60, away from where it opened and from the top left
# corner, so that a window given back in the corner or where it first was shows. A window
# manager puts its frame there, the window a frame's border and title further in; $place is
# where the window stands then (+X+Y).
moved_away() {
    local x y
    xdotool windowmove "$window" 100 60 2>/dev/null
    place=$(geometry | sed 's/^[0-9]*x[0-9]*//')
    IFS=+ read -r _ x y <<<"$place"
    [ "${x:-0}" -ge 100 ] && [ "$x" -le 110 ] && [ "${y:-0}" -ge 60 ] && [ "$y" -le 100 ]
}

# settings SETTINGS FULL WINDOW_SIZE: a start with SETTINGS, full screen or not, and the window
# it gives, then F1 round trips (or, where full screen is not to be had, F1 refused).
settings() {
    local label="$manager, $library, $1" refusals=0
    begin "$(folder "$1")"
    check "$label: a window" $? "none in $deadline s: $(cat "$err")" || return
    if [ "$2" = full ] && gives_full_screen; then
        until_true $deadline size_is $screen
        check "$label: the start fills the screen" $? "$(geometry)"
        until_true $deadline screen_looks_like menu
    else
        until_true $deadline size_is "$3"
        check "$label: a $3 window" $? "$(geometry)"
        on_screen "$(geometry)"
        check "$label: on the screen" $? "$(geometry)"
        until_true $deadline looks_like menu
    fi
    check "$label: with the whole picture" $? "$(difference menu) of it differs"
    [ "$2" = full ] && ! gives_full_screen && refusals=1
    [ "$(grep -c -x -F "$refused" "$err")" = $refusals ]
    check "$label: full screen refused $refusals times" $? "$(cat "$err")"
    if ! gives_full_screen; then
        xdotool key F1
        until_true $deadline printed "$refused"
        check "$label: F1 says why it cannot" $? "$(cat "$err")"
        size_is "$3" && until_true $deadline looks_like menu
        check "$label: F1 leaves the window whole" $? "$(geometry)"
    elif [ "$2" = full ]; then
        xdotool key F1
        until_true $deadline size_is "$3"
        check "$label: F1 gives the $3 window" $? "$(geometry)" || return
        round_trips "$label" "$3"
    else
        until_true $deadline moved_away
        check "$label: the window moves to 100,60" $? "$(geometry)"
        round_trips "$label" "$3" "$place"
    fi
    quit "$label"
}

# resized: the window has taken a size from outside, as a player's window manager may give it.
# i3 tiles the window when asked; xdotool asks for 800 by 600. openbox keeps a window that asks
# not to be resized at its size, so there is nothing to follow there.
resized() { ! size_is 640x480 && [ -n "$(geometry)" ]; }
resize_from_outside() {
    begin
    check "$library: a window to resize" $? "none in $deadline s: $(cat "$err")" || return
    until_true $deadline looks_like menu
    if [ "$manager" = i3 ]; then
        i3-msg "[id=$window] floating disable" >"$work/i3-msg.log" 2>&1
    else
        xdotool windowsize "$window" 800 600
    fi
    until_true $deadline resized
    size=$(geometry | sed 's/+.*//')
    check "$manager, $library: the window is resized from outside" $? "still $(geometry)"
    # The whole picture at the new size is the one a game opened in a window of that size draws.
    resized_game=$pid resized_window=$window resized_err=$err
    begin "$(folder "${size%x*} ${size#*x} 0 0 2")"
    check "$manager, $library: a window opened at $size" $? "none in $deadline s" || return
    until_true $deadline take_lit at-that-size
    check "$manager, $library: its picture" $? "it stays dark"
    quit "$manager, $library, at $size"
    pid=$resized_game window=$resized_window err=$resized_err
    until_true $deadline looks_like at-that-size
    check "$manager, $library: the resized window shows the picture drawn at $size" $? \
        "$(difference at-that-size) of it differs"
    quit "$manager, $library, resized"
}

for tried in $libraries; do
    use_library "$tried"
    settings "640 480 0 0 2" window 640x480
    settings "640 480 0 1 2" full 640x480
    settings "0 0 0 1 2" full 768x576
    [ "$manager" = openbox ] || resize_from_outside
done

finish
