#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole game as a player meets it, in a real X window with real key presses: both ships
# set to the computer in the menu, Enter, the duel runs to its end, the result shows, a key
# once its second is over returns to the menu, and Escape ends the game with status 0.
set -u
build=$1
source=$2
source "$source/tests/support/script.sh"
on_x_server 640x480 "$0" "$@"

screen_is() { [ "$(window_reads $pid "$window")" = "$1" ]; }
# back_to_menu: one key on the result screen; it counts once the screen's second is over.
back_to_menu() { xdotool key space; screen_is menu; }

cd "$source/data"
err="$work/stderr"
"$build/valdrun" 2>"$err" &
pid=$!
until_true 60 game_window $pid
check "window titled Valdrun" $? "no window" || { finish; exit; }
until_true 60 screen_is menu
check "the menu shows" $? "$(window_reads $pid "$window")"

xdotool key o          # left: W A S D -> computer
xdotool key p p        # right: arrows -> W A S D -> computer
xdotool key Return

until_true 600 screen_is result
check "the duel ends on the result picture" $? "still '$(window_reads $pid "$window")'"

until_true 60 back_to_menu
check "a key after a second returns to the menu" $? "still '$(window_reads $pid "$window")'"

xdotool key Escape
ended_with $pid 0
check "Escape in the menu ends with status 0" $? "status $status"
check "nothing on standard error" $([ ! -s "$err" ]; echo $?) "$(cat "$err")"
finish
