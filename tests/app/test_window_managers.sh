#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Full screen and the window's size under one of the desktop's window managers (openbox,
# fluxbox, icewm, i3) or none, on a 1024 by 768 screen:
#   tests/app/test_window_managers.sh BUILD_DIR SOURCE_DIR WINDOW_MANAGER|none
# - For each setting, a window (640 480 0 0 2), full screen (640 480 0 1 2) and full screen at
#   the desktop's size (0 0 0 1 2): the start gives the screen, or the window the settings ask
#   for (three quarters of the screen for a 0), whole and on the screen.
# - Ten F1 round trips from each: full screen fills the screen with the picture, and the window
#   comes back every time at the same size and place, with the whole picture. With no window
#   manager F1 is refused with the game's message and the window stays as it was.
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
# begin [FOLDER]: the game started, and its window given the keyboard.
begin() {
    start_game "$@" || return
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

# The reference: the menu as a 640 by 480 window shows it, with no window manager around it.
begin "$(folder '640 480 0 0 2')"
check "a window" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
until_true $deadline take_lit menu
check "the menu's picture" $? "the window stays dark"
quit "reference"

if [ "$manager" != none ]; then
    start_window_manager "$manager"
    check "$manager runs" $? "$(cat "$work/$manager.log")" || { finish; exit; }
    managing=yes
fi

# round_trips LABEL WINDOW_SIZE: ten times F1 to full screen and F1 back; the window comes back
# at WINDOW_SIZE, in the same place every time.
round_trips() {
    local label=$1 size=$2 home="" trip back
    for trip in $(seq 1 $round_trips); do
        xdotool key F1
        until_true $deadline size_is $screen
        check "$label: F1 $trip fills the screen" $? "$(geometry)" || return
        if [ "$trip" = 1 ] || [ "$trip" = $round_trips ]; then
            until_true $deadline looks_like menu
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

# settings SETTINGS FULL WINDOW_SIZE: a start with SETTINGS, full screen or not, and the window
# it gives, then F1 round trips (or, with no window manager, F1 refused).
settings() {
    local label="$manager, $1"
    begin "$(folder "$1")"
    check "$label: a window" $? "none in $deadline s: $(cat "$err")" || return
    if [ "$2" = full ] && [ "$manager" != none ]; then
        until_true $deadline size_is $screen
        check "$label: the start fills the screen" $? "$(geometry)"
    else
        until_true $deadline size_is "$3"
        check "$label: a $3 window" $? "$(geometry)"
        on_screen "$(geometry)"
        check "$label: on the screen" $? "$(geometry)"
    fi
    until_true $deadline looks_like menu
    check "$label: with the whole picture" $? "$(difference menu) of it differs"
    if [ "$manager" = none ]; then
        [ "$(grep -c -x -F "$refused" "$err")" = "$([ "$2" = full ] && echo 1 || echo 0)" ]
        check "$label: full screen refused, once, where it was asked for" $? "$(cat "$err")"
        xdotool key F1
        until_true $deadline printed "$refused"
        check "$label: F1 says why it cannot" $? "$(cat "$err")"
        size_is "$3" && until_true $deadline looks_like menu
        check "$label: F1 leaves the window whole" $? "$(geometry)"
    else
        if [ "$2" = full ]; then
            xdotool key F1
            until_true $deadline size_is "$3"
            check "$label: F1 gives the $3 window" $? "$(geometry)" || return
        fi
        round_trips "$label" "$3"
    fi
    quit "$label"
}
settings "640 480 0 0 2" window 640x480
settings "640 480 0 1 2" full 640x480
settings "0 0 0 1 2" full 768x576

# A resize from outside. i3 tiles the window when asked; xdotool asks for 800 by 600 as a
# player's window manager may resize it. openbox keeps a window that asks not to be resized at
# its size, so there is nothing to follow there.
resized() { ! size_is 640x480 && [ -n "$(geometry)" ]; }
case $manager in
openbox) ;;
*)
    begin
    check "a window to resize" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
    until_true $deadline looks_like menu
    if [ "$manager" = i3 ]; then
        i3-msg "[id=$window] floating disable" >"$work/i3-msg.log" 2>&1
    else
        xdotool windowsize "$window" 800 600
    fi
    until_true $deadline resized
    size=$(geometry | sed 's/+.*//')
    check "$manager: the window is resized from outside" $? "still $(geometry)"
    # The whole picture at the new size is the one a game opened in a window of that size draws.
    resized_game=$pid resized_window=$window resized_err=$err
    begin "$(folder "${size%x*} ${size#*x} 0 0 2")"
    check "$manager: a window opened at $size" $? "none in $deadline s" || { finish; exit; }
    until_true $deadline take_lit at-that-size
    check "$manager: its picture" $? "it stays dark"
    quit "$manager, at $size"
    pid=$resized_game window=$resized_window err=$resized_err
    until_true $deadline looks_like at-that-size
    check "$manager: the resized window shows the picture drawn at $size" $? \
        "$(difference at-that-size) of it differs"
    quit "$manager, resized"
    ;;
esac

finish
