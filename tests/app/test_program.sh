#!/usr/bin/env bash
# The real game binary: start-up messages and exit statuses.
set -u
build=$1
game="$build/valdrun"
export SDL_VIDEODRIVER=offscreen
source "$2/tests/support/script.sh"

# No settings file: the message once, the game runs until its window is closed (SDL turns
# SIGTERM into the same quit event), and it ends with status 0.
cd "$work"
"$game" 2>"$work/err" &
pid=$!
sleep 2
kill -0 $pid 2>/dev/null; check "still running after 2 s" $? "the game ended early: $(cat "$work/err")"
kill -TERM $pid
wait $pid; status=$?
check "closing ends with status 0" $([ $status = 0 ]; echo $?) "status $status"
count=$(grep -c -x 'Unable to open inicialization file. Using default valueas.' "$work/err")
check "missing-file message once" $([ "$count" = 1 ]; echo $?) "printed $count times: $(cat "$work/err")"

# A size SDL refuses: status 2 and the video-mode message.
printf -- '-5 480 0 0 0\n' > "$work/kormo.txt"
timeout 20 "$game" 2>"$work/err"; status=$?
check "negative width exits 2" $([ $status = 2 ]; echo $?) "status $status"
grep -q '^Unable to create OpenGL screen: .' "$work/err"
check "video-mode message" $? "got: $(cat "$work/err")"

# A size of 0 opens the desktop's size and runs normally.
printf '0 0 0 0 1\n' > "$work/kormo.txt"
"$game" 2>"$work/err" &
pid=$!
sleep 2
kill -TERM $pid
wait $pid; status=$?
check "zero size runs and closes with 0" $([ $status = 0 ]; echo $?) "status $status: $(cat "$work/err")"

finish
