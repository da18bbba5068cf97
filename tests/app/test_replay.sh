#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game recorded frame by frame (VALDRUN_RECORD) in a real window with real keys, and replayed
# (VALDRUN_REPLAY) by a second process off screen:
#   tests/app/test_replay.sh BUILD_DIR SOURCE_DIR
# - A duel steered and fired from both sides until both ships are hit, left with Escape; o p p
#   and a duel of two computer pilots until a ship is hit, left too; Escape in the menu. The
#   replay agrees with the recording on the game's digest every frame and ends as it did.
# - The same frames with one frame's milliseconds moved to the next (the same total time in
#   another split) are another game: the replay stops at that frame and says so, status 1. So
#   does another seed, once the computer pilots fly.
# - A recording cut short replays up to its end and says so; damaged recordings are refused
#   with a message and status 1.
# Every step waits for what it needs (a window, a picture, the end of a process), with a
# generous deadline; nothing waits a fixed time.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=60  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"
recording=$work/duels.rec

# The keys a player presses, as xdotool names them, and the game's symbols of the triggers.
left_ctrl=306
right_ctrl=305

# The recorded run: in the data folder, in a window of its own.
export VALDRUN_RECORD=$recording
start_game
check "a window to record" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
unset VALDRUN_RECORD
until_true $deadline says menu
check "the menu" $? "it reads: $(reading)"

xdotool key Return
until_true $deadline in_duel
check "Enter starts a duel of the keyboard's two sides" $? "it reads: $(reading)"
xdotool keydown d keydown Up keydown Control_L keydown Control_R
until_true $deadline both_hit
check "both ships are hit, steered and firing" $? "it reads: $(reading)"
xdotool keyup d keyup Up keyup Control_L keyup Control_R key Escape
until_true $deadline says menu
check "Escape goes back to the menu" $? "it reads: $(reading)"

xdotool key o key p key p key Return
until_true $deadline in_duel
check "o p p and Enter start a duel of two computer pilots" $? "it reads: $(reading)"
until_true $deadline one_hit
check "a ship is hit" $? "it reads: $(reading)"
xdotool key Escape
until_true $deadline says menu
check "and Escape goes back to the menu" $? "it reads: $(reading)"
xdotool key Escape
ended_with $pid 0
check "Escape in the menu ends the recorded game with status 0" $? "status $status: $(cat "$err")"

# The recording holds what was played: frames that played, both triggers pressed, and a game
# that changed from frame to frame.
frames=$(grep -c ' play ' "$recording")
digests=$(awk 'NR > 1 {print $4}' "$recording" | sort -u | wc -l)
tail -n 1 "$recording" | grep -q '^[0-9]* end '
check "the recording ends with the game's last frame" $? "$(tail -n 1 "$recording")"
grep -q " d$left_ctrl .*| .*\b$left_ctrl\b" "$recording" && grep -q " d$right_ctrl .*| .*\b$right_ctrl\b" "$recording"
check "both triggers go down and are held" $? "$(grep -c " d30[56]" "$recording") presses"
[ "$frames" -gt 100 ] && [ "$digests" -gt 100 ]
check "the recording's frames play and change the game" $? "$frames frames played, $digests digests"

# replay FILE [STATUS]: FILE replayed off screen in the data folder; true when it ends with
# STATUS (0 by default). Its messages are in $err.
replay() {
    err=$work/replay.err
    (cd "$source/data" && SDL_VIDEODRIVER=offscreen VALDRUN_REPLAY=$1 exec "$build/valdrun") 2>"$err" &
    pid=$!
    # A replay draws every frame, off screen: minutes for a long recording on a slow machine.
    until_true 600 has_ended $pid || keep_evidence $pid "a replay not over in 600 s"
    ended_with $pid "${2:-0}"
}
replay "$recording"
check "the replay ends with status 0" $? "status $status: $(cat "$err")"
count=$(wc -l <"$recording")
[ "$(cat "$err")" = "Replay of $recording: $((count - 1)) frames, as recorded" ]
check "and agrees with the recording on every frame" $? "$(cat "$err")"

# Another split of the same time: a frame of the first duel, some frames after Enter started
# it, that played 2 ms or more gives one of them to the frame after it, which played too.
moved=$work/moved.rec
split=$(awk 'NR > 1 && !start && / d13 / {start = NR}
             NR > 1 {kind[NR] = $2; ms[NR] = $3}
             END {for (n = start + 50; n < NR; n++)
                      if (kind[n] == "play" && ms[n] >= 2 && kind[n + 1] == "play") {print n; exit}}' \
    "$recording")
awk -v line="$split" 'NR == line {$3 -= 1} NR == line + 1 {$3 += 1} {print}' "$recording" >"$moved"
replay "$moved" 1
frame=$(sed -n "${split}p" "$recording" | cut -d' ' -f1)
check "a frame's millisecond moved to the next is another game" $? "status $status: $(cat "$err")"
grep -q -x -F "Replay of $moved: frame $frame differs from the recording" "$err"
check "which the replay finds at that frame" $? "line $split (frame $frame): $(cat "$err")"

# Another seed: the keyboard's duel is the same, the computer pilots' is not.
reseeded=$work/reseeded.rec
awk 'NR == 1 {$NF += 1} {print}' "$recording" >"$reseeded"
replay "$reseeded" 1
check "another seed is another game" $? "status $status: $(cat "$err")"
grep -q -x "Replay of $reseeded: frame [0-9]* differs from the recording" "$err"
check "which the replay finds" $? "$(cat "$err")"

# Cut short after half its frames, as a game killed leaves it: those frames, as recorded.
cut=$work/cut.rec
half=$((count / 2))
head -n "$half" "$recording" >"$cut"
replay "$cut"
check "a recording cut short replays" $? "status $status: $(cat "$err")"
[ "$(cat "$err")" = "Replay of $cut: $((half - 1)) frames, as recorded; the recording stops before the game's end" ]
check "up to its end, and says so" $? "$(cat "$err")"

# Damaged recordings: a table of FILE-MAKER # MESSAGE after "Unable to replay FILE: ".
damaged=$work/damaged.rec
while IFS='#' read -r make message; do
    eval "$make" >"$damaged"
    make=${make% }
    message=${message# }
    replay "$damaged" 1
    check "damaged ($make): status 1" $? "status $status: $(cat "$err")"
    [ "$(cat "$err")" = "Unable to replay $damaged: $message" ]
    check "damaged ($make): says why" $? "$(cat "$err")"
done <<EOF
printf '' # it is not a recording
echo 'valdrun recording 1 seed x' # it is not a recording
sed 1d "$recording" # it is not a recording
sed '3d' "$recording" # line 3 is not its next frame
sed '5s/ play [0-9]* / play 0 /' "$recording" # line 5 is not its next frame
sed '5s/|.*|/| d999 |/' "$recording" # line 5 is not its next frame
sed '5s/$/ 400/' "$recording" # line 5 is not its next frame
sed '5s/ [0-9a-f]\{16\} / 12345 /' "$recording" # line 5 is not its next frame
{ head -n 4 "$recording"; head -c 100000 /dev/zero | tr '\\0' 7; echo; } # line 5 is not its next frame
EOF
rm -f "$work/missing.rec"
replay "$work/missing.rec" 1
check "a missing recording: status 1" $? "status $status"
[ "$(cat "$err")" = "Unable to replay $work/missing.rec: No such file or directory" ]
check "a missing recording says so" $? "$(cat "$err")"

finish
