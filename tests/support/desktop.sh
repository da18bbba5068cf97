# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the tests that play the game in a real window on an X server (sourced after
# script.sh): starting it, its window's size and place, pictures of it, a window manager.
# Set $source (the source tree), $deadline and, to start the game, $build first.
shot="$source/tests/support/shot.py"

# start_game [FOLDER]: the game in the data folder (or FOLDER), its window in $window, its
# messages in $err, a file of its own. A start that shows no window is given up on.
start_game() {
    started=$((${started:-0} + 1))
    err=$work/stderr.$started
    (cd "${1:-$source/data}" && exec "$build/valdrun") 2>"$err" &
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
# take_lit NAME: a shot once the window shows a picture: a window just mapped, or back from an
# icon, is black until the game has drawn into it.
take_lit() { take "$1" && [ "$(convert "$work/$1.png" -format '%[fx:mean>0.02]' info:)" = 1 ]; }
reading() { take now && "$shot" screen "$work/now.png"; }
# alike FILE FILE: two shots show the same picture, compared at the game's 640 by 480 (the
# menu's turning logo and the scaling of a full screen make up much less than this share).
alike() { [ "$(echo "$("$shot" differ "$1" "$2") < 0.06" | bc)" = 1 ]; }
# looks_like NAME: the window now shows the picture of shot NAME.
looks_like() { take_lit now && alike "$work/now.png" "$work/$1.png"; }
difference() { "$shot" differ "$work/now.png" "$work/$1.png"; }
says() { [ "$(reading)" = "$1" ]; }
printed() { grep -q -F -x "$1" "$err"; }
# managed: the window manager has taken the window on.
managed() { xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }

# start_window_manager NAME: one of Debian's window managers on this X server, once it has
# announced itself as the desktop's rules have it (_NET_SUPPORTING_WM_CHECK).
start_window_manager() {
    case $1 in
    i3) i3 -c /dev/null >"$work/$1.log" 2>&1 & ;;  # i3's defaults: no configuration file
    *) "$1" >"$work/$1.log" 2>&1 & ;;
    esac
    until_true $deadline sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}
