#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real game binary: start-up messages and exit statuses.
set -u
build=$1
game="$build/valdrun"
export SDL_VIDEODRIVER=offscreen
source "$2/tests/support/script.sh"

# No settings file: the message once, the game runs until its window is closed (SDL turns
# SIGTERM into the same quit event once it has started), and it ends with status 0.
cd "$work"
"$game" 2>"$work/err" &
pid=$!
until_true 60 game_up $pid
check "the game comes up" $? "not after a minute: $(cat "$work/err")"
kill -0 $pid 2>/dev/null
check "and keeps running" $? "the game ended early: $(cat "$work/err")"
kill -TERM $pid
ended_with $pid 0
check "closing ends with status 0" $? "status $status"
count=$(grep -c -x 'Unable to open inicialization file. Using default valueas.' "$work/err")
check "missing-file message once" $([ "$count" = 1 ]; echo $?) "printed $count times: $(cat "$work/err")"

# No display to reach, with no driver asked for: SDL would fall back to drawing nowhere and the
# game would run on unseen; it ends with status 1 and says why instead.
for display in unset ":999"; do
    if [ "$display" = unset ]; then
        env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY "$game" 2>"$work/err" &
    else
        env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$display" "$game" 2>"$work/err" &
    fi
    pid=$!
    ended_with $pid 1
    check "no display ($display) exits 1" $? "status $status"
    grep -q '^Unable to initialize SDL: no display could be reached' "$work/err"
    check "no display ($display) says so" $? "got: $(cat "$work/err")"
done

# A size SDL refuses: status 2 and the video-mode message.
printf -- '-5 480 0 0 0\n' > "$work/kormo.txt"
"$game" 2>"$work/err" &
pid=$!
ended_with $pid 2
check "negative width exits 2" $? "status $status"
grep -q '^Unable to create OpenGL screen: .' "$work/err"
check "video-mode message" $? "got: $(cat "$work/err")"

# A size of 0 opens the desktop's size and runs normally.
printf '0 0 0 0 1\n' > "$work/kormo.txt"
"$game" 2>"$work/err" &
pid=$!
until_true 60 game_up $pid
check "zero size comes up" $? "not after a minute: $(cat "$work/err")"
kill -TERM $pid
ended_with $pid 0
check "zero size runs and closes with 0" $? "status $status: $(cat "$work/err")"

finish
