#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the game again and again in a real window under Xvfb, on a busy machine, and sorts
# the starts: the measure behind the start-up figures of docs/reliability.md.
#   tools/startstress.sh BUILD_DIR [STARTS] [BUSY] [noreset]
# STARTS defaults to 200; BUSY (default 2) is the number of processes that keep the
# processors busy meanwhile, a second copy of the game among them when BUSY is 2 or more.
# The X server resets whenever its last client has gone, as X servers do, so every start
# meets a server that has just reset (or is resetting) unless `noreset` is given.
#
# Every start is judged twice:
# - as a single `xdotool search --sync` that waits 15 s for a window named Valdrun, which is
#   how such starts are usually watched;
# - by looking again and again, for up to two minutes, for the window and then for its first
#   picture (anything but black), taking the game's stacks with gdb if 15 s pass first.
# A start is shown (a picture came), refused (the game ended, saying why) or hung (no picture
# after two minutes, the game still running: its stacks and video driver are kept).
set -u
build=$(cd "$1" && pwd)
starts=${2:-200}
busy=${3:-2}
reset=${4:-reset}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/support/script.sh"  # $work, on_x_server, game_window, window_shot
if [ "$reset" = noreset ]; then
    on_x_server 640x480 "$0" "$@"
else
    on_x_server --resets 640x480 "$0" "$@"
fi
helpers=()
# Each helper runs in a process group of its own, ended whole with everything it started.
stop_helpers() { for group in "${helpers[@]}"; do kill -- -"$group" 2>/dev/null; done; }
trap 'stop_helpers; rm -rf "$work"' EXIT

# The load: a second copy of the game on a display of its own, and plain spinning processes.
if [ "$busy" -ge 1 ]; then
    setsid xvfb-run -a -s "$(xvfb_options 640x480)" bash -c \
        "cd '$here/data' && while true; do '$build/valdrun' 2>/dev/null; done" &
    helpers+=($!)
    for _ in $(seq 2 "$busy"); do
        setsid bash -c 'while true; do :; done' &
        helpers+=($!)
    done
fi

seconds_since() { echo "$(date +%s.%N) - $1" | bc; }
lit() {
    window_shot $pid "$window" "$work/shot.png" \
        && [ "$(echo "$(convert "$work/shot.png" -format '%[fx:mean]' info:) > 0.02" | bc)" = 1 ]
}

missed_by_sync=0
late=0
refused=0
hung=0
slowest=0
cd "$here/data"
for start in $(seq 1 "$starts"); do
    began=$(date +%s.%N)
    "$build/valdrun" 2>"$work/err" &
    pid=$!
    timeout 15 xdotool search --sync --name '^Valdrun$' >"$work/sync" 2>"$work/sync-err" &
    sync_search=$!

    window=
    shown=
    ended=
    stacks=
    while [ -z "$shown" ]; do
        waited=$(seconds_since "$began")
        if [ "$(echo "$waited > 120" | bc)" = 1 ]; then break; fi
        if ! kill -0 $pid 2>/dev/null; then
            wait $pid
            ended=$?
            break
        fi
        if [ -z "$stacks" ] && [ "$(echo "$waited > 15" | bc)" = 1 ]; then
            stacks=$work/stacks-$start.txt
            gdb -p $pid -batch -ex 'thread apply all bt 20' \
                -ex 'call (char*)SDL_VideoDriverName((char*)malloc(32), 32)' >"$stacks" 2>&1
        fi
        if [ -z "$window" ]; then
            game_window $pid
        elif lit; then
            shown=$waited
        fi
        sleep 0.1
    done

    wait $sync_search
    if [ ! -s "$work/sync" ]; then
        missed_by_sync=$((missed_by_sync + 1))
        echo "start $start: the single search saw no window: $(head -c 200 "$work/sync-err" | tr '\n' ' ')"
    fi
    if [ -n "$shown" ]; then
        [ -n "$stacks" ] && late=$((late + 1)) && echo "start $start: first picture after $shown s"
        if [ "$(echo "$shown > $slowest" | bc)" = 1 ]; then slowest=$shown; fi
    elif [ -n "$ended" ]; then
        refused=$((refused + 1))
        echo "start $start: ended with status $ended: $(tr '\n' ' ' <"$work/err")"
    else
        hung=$((hung + 1))
        kept=${TMPDIR:-/tmp}/startstress-$start.txt
        cp "$stacks" "$kept" 2>/dev/null
        echo "start $start: no picture after two minutes, still running; stacks and video driver" \
             "in $kept: $(grep -o '^\$1 = .*' "$stacks" 2>/dev/null)"
    fi
    kill -TERM $pid 2>/dev/null
    for _ in $(seq 1 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
done
echo "starts: $starts with $busy busy, server $reset; single search saw no window: $missed_by_sync;" \
     "first picture after 15 s: $late; refused: $refused; hung: $hung; slowest first picture: $slowest s"
