#!/usr/bin/env bash
# The whole game as a player meets it, in a real X window with real key presses: both ships
# set to the computer in the menu, Enter, the duel runs to its end, the result shows, a key
# after a second returns to the menu, and Escape ends the game with status 0.
set -u
build=$1
source=$2
if [ "${3:-}" != --inside ]; then
    exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$build" "$source" --inside
fi
unset SDL_VIDEODRIVER
source "$source/tests/support/script.sh"

# Which screen is showing, told from a screenshot.
screen_kind() {
    import -window root png:- 2>/dev/null | "$source/tools/screenkind.py"
}

cd "$source/data"
err="$work/stderr"
"$build/valdrun" 2>"$err" &
pid=$!
until_true 60 game_window $pid
check "window titled Valdrun" $? "no window"
[ -n "$window" ] || { finish; exit; }
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 1

xdotool key o          # left: W A S D -> computer
xdotool key p p        # right: arrows -> W A S D -> computer
xdotool key Return

kind=other
for _ in $(seq 1 150); do
    sleep 2
    kill -0 $pid 2>/dev/null || break
    kind=$(screen_kind)
    [ "$kind" = result ] && break
done
check "the duel ends on the result picture" $([ "$kind" = result ]; echo $?) "still '$kind'"

sleep 1.5
xdotool key space
sleep 1
kind=$(screen_kind)
check "a key after a second returns to the menu" $([ "$kind" = other ]; echo $?) "still '$kind'"

xdotool key Escape
for _ in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
kill -0 $pid 2>/dev/null && kill -KILL $pid
wait $pid; status=$?
check "Escape in the menu ends with status 0" $([ $status = 0 ]; echo $?) "status $status"
check "nothing on standard error" $([ ! -s "$err" ]; echo $?) "$(cat "$err")"
finish
