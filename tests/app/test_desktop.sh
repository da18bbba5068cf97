#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on a desktop as players have one: a real X window under a window manager, real key
# presses, on a screen larger than the window.
# - Without a window manager, F1 says it cannot go full screen and the picture stays whole;
#   full-screen settings give a whole window and say the same.
# - Full-screen settings under a window manager fill the screen; F1 gives the window.
# - Twenty starts each show a window and close with status 0 when the window is closed.
# - F1 in the menu, a running duel and a paused duel fills the screen with the picture, and a
#   second F1 brings back the window with the picture whole.
# - Keys held on both sides move and fire both ships.
# - A window iconified for ten seconds in a duel comes back where it was: the time away is
#   dropped, not made up.
# - Closing the window on the result screen and in a duel ends the game with status 0.
# Nothing here waits a fixed time for something to happen: every step waits for what it needs
# (a window, a size, a picture, a line, the end of the process), with a generous deadline.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=60  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"

# A data folder whose settings ask for full screen.
mkdir "$work/full"
cp "$source"/data/* "$work/full/"
printf '640 480 0 1 2\n' >"$work/full/kormo.txt"

# settled: the window shows one of the game's screens, not the black of a window just mapped
# or what the window manager draws while it brings a window back.
settled() {
    take_lit now || return 1
    set -- $("$shot" screen "$work/now.png")
    [ "$1" != duel ] || [ "$2" -gt 0 ] || [ "$3" -gt 0 ]
}
# to_menu: one step from a duel (Escape) or a result (any key, once its second is over)
# towards the menu; true once the menu shows. A duel gets one Escape and the time to leave: a
# second Escape, sent while a slow machine still shows the duel, would end the game in the menu.
left_duel() { case "$(reading)" in duel* | "") return 1 ;; esac; }
to_menu() {
    case "$(reading)" in
    menu) return 0 ;;
    result) xdotool key x ;;
    duel*) xdotool key Escape && until_true $deadline left_duel ;;
    esac
    return 1
}
# fire_until_both_hit: both triggers held, and the duel played in short bursts between pauses
# until both ships have been hit; it is left paused, the triggers held. A burst is a moment of
# play, not a wait: on a slow machine one look at the screen may take longer than the whole
# rest of the duel, which a look between pauses never misses.
burst() { xdotool key p sleep 0.3 key p; both_hit; }
fire_until_both_hit() {
    xdotool key p keydown Control_R Control_L
    until_true $deadline burst
}
iconic() { xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
viewable() { xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }

# f1_round WHERE: F1 twice, from and back to a 640 by 480 window.
f1_round() {
    until_true $deadline take_lit "$1-window"
    xdotool key F1
    until_true $deadline size_is 1024x768
    check "$1: F1 makes the window full screen" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
    until_true $deadline looks_like "$1-window"
    check "$1: the picture fills the screen" $? "$("$shot" differ "$work/now.png" "$work/$1-window.png") of it differs"
    cp "$work/now.png" "$work/$1-full.png"
    xdotool key F1
    until_true $deadline size_is 640x480
    check "$1: a second F1 brings the window back" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
    until_true $deadline looks_like "$1-window"
    check "$1: the picture is whole again" $? "$("$shot" differ "$work/now.png" "$work/$1-window.png") of it differs"
}

# No window manager: F1 is refused with the toggle message, the picture stays as it was.
start_game
check "a window without a window manager" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
until_true $deadline take_lit bare-window
xdotool key F1
until_true $deadline printed "Unable to toggle fullscreen: no window manager on this desktop makes windows full screen"
check "F1 without a window manager says why it cannot" $? "stderr: $(cat "$err")"
size_is 640x480 && until_true $deadline looks_like bare-window
check "F1 without a window manager leaves the window whole" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
xdotool key Escape
ended_with $pid 0
check "Escape ends the game with status 0" $? "status $status"

# Full screen asked for by the settings, with no window manager to give it: a whole window.
start_game "$work/full"
check "a window for full-screen settings" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
until_true $deadline looks_like bare-window
check "full-screen settings without a window manager give a whole window" $? \
    "$(xwininfo -id "$window" | grep -E 'Width|Height'), $("$shot" differ "$work/now.png" "$work/bare-window.png") differs"
[ "$(grep -c -x -F "Unable to toggle fullscreen: no window manager on this desktop makes windows full screen" "$err")" = 1 ]
check "and say so once" $? "stderr: $(cat "$err")"
xdotool key Escape
ended_with $pid 0

# A window manager that honours full-screen requests, as a player's desktop has.
start_window_manager openbox
check "the window manager runs" $? "$(cat "$work/openbox.log")"

# Twenty starts, each closed by the window manager as a player closes a window.
shown=0
closed=0
for _ in $(seq 1 20); do
    if start_game && until_true $deadline managed; then
        shown=$((shown + 1))
        wmctrl -i -c "$window"
        ended_with $pid 0 && [ ! -s "$err" ] && closed=$((closed + 1))
    elif ! has_ended $pid; then
        give_up $pid "its window $window not managed by openbox in $deadline s"
    fi
done
check "twenty starts show their window" $([ $shown = 20 ]; echo $?) "$shown of 20"
check "twenty closed windows end with status 0 and no message" $([ $closed = 20 ]; echo $?) "$closed of 20"

# Full screen from the settings under the window manager: the screen, then F1 to a window.
start_game "$work/full"
check "a full-screen start" $? "none in $deadline s" || { finish; exit; }
until_true $deadline size_is 1024x768
check "full-screen settings fill the screen" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
until_true $deadline looks_like bare-window
check "with the whole picture" $? "$("$shot" differ "$work/now.png" "$work/bare-window.png") differs"
xdotool key F1
until_true $deadline size_is 640x480
check "F1 from a full-screen start gives a window" $? "$(xwininfo -id "$window" | grep -E 'Width|Height')"
until_true $deadline looks_like bare-window
check "with the whole picture" $? "$("$shot" differ "$work/now.png" "$work/bare-window.png") differs"
xdotool key Escape
ended_with $pid 0
check "and Escape ends it with status 0 and no message" $([ $status = 0 ] && [ ! -s "$err" ]; echo $?) "status $status: $(cat "$err")"

# F1 in the menu, in a running duel and in a paused duel. The ships are on the keyboard and
# no key is held, so the duel stands still while it runs.
start_game
check "a window under the window manager" $? "none in $deadline s" || { finish; exit; }
until_true $deadline looks_like bare-window
check "the menu shows" $? "$("$shot" differ "$work/now.png" "$work/bare-window.png") differs"
f1_round menu
xdotool key Return
until_true $deadline says "duel 100 100"
check "Enter starts the duel" $? "$(reading)"
f1_round duel
xdotool key p
f1_round paused
xdotool key p

# down_to_the_edge: both ships down to the bottom edge, where each ship's shots meet the other.
# Shots take over their ship's speed and only fly level once the ships rest against the edge.
down_to_the_edge() {
    xdotool keydown Down s
    until_true $deadline left_ship_down
    check "$1: keys held on both sides move both ships" $? "no blue ship at the bottom"
    xdotool keyup Down s
}
down_to_the_edge "first duel"
fire_until_both_hit
check "keys held on both sides fire both ships" $? "$(reading)"
xdotool keyup Control_R Control_L
xdotool key p

# A window iconified for ten seconds in a duel. The ships rest against the bottom edge and no
# key is held, so the duel's picture stands still: after the time away it must be the same
# picture. The window takes the keys with it when it goes (SDL lets go of them), so ships
# cannot show made-up time by themselves; gdb reads the time the game's first update
# receives once the window is back.
until_true $deadline to_menu
xdotool key Return
until_true $deadline says "duel 100 100"
check "a second duel" $? "$(reading)"
down_to_the_edge "second duel"
# still: two shots in a row show the same picture, so the ships have come to rest.
still() { take_lit before && take_lit again && [ "$(echo "$("$shot" differ "$work/before.png" "$work/again.png") < 0.002" | bc)" = 1 ]; }
until_true $deadline still
check "the ships come to rest" $? "the picture keeps changing"
xdotool windowminimize "$window"
until_true $deadline iconic
check "the window iconifies" $? "$(xprop -id "$window" WM_STATE)"
sleep 10  # the time away itself
gdb -p $pid -batch -ex 'break HApplication::update' -ex continue -ex 'print ms' -ex detach \
    >"$work/gdb" 2>&1 &
watcher=$!
until_true $deadline grep -qs '^Breakpoint 1 at' "$work/gdb"
xdotool windowactivate "$window" 2>/dev/null
until_true $deadline viewable
check "the window comes back" $? "$(xwininfo -id "$window" | grep 'Map State')"
until_true $deadline sh -c "! kill -0 $watcher 2>/dev/null" || kill $watcher
first=$(sed -n 's/^\$1 = //p' "$work/gdb")
check "the first update back gets a frame's time, not the ten seconds away" \
    $([ -n "$first" ] && [ "$first" -lt 1000 ]; echo $?) "${first:-no reading}: $(tail -n 3 "$work/gdb")"
until_true $deadline looks_like before
check "after ten seconds away the duel is where it was" $? \
    "$("$shot" differ "$work/now.png" "$work/before.png") of the picture differs"
fire_until_both_hit
check "both ships fire after the window came back" $? "$(reading)"
xdotool key p
until_true $deadline says result
check "the duel goes on to its end" $? "$(reading)"
xdotool keyup Control_R Control_L

# Closing the window on the result screen.
wmctrl -i -c "$window"
ended_with $pid 0
check "closing the window on the result screen ends with status 0" $? "status $status"
check "nothing on standard error" $([ ! -s "$err" ]; echo $?) "$(cat "$err")"

# Closing the window in a duel.
start_game
check "a last window" $? "none in $deadline s" || { finish; exit; }
until_true $deadline managed
xdotool key Return
until_true $deadline says "duel 100 100"
wmctrl -i -c "$window"
ended_with $pid 0
check "closing the window in a duel ends with status 0" $? "status $status"

finish
