#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game heard: a duel at the keyboard recorded in a real window, M pressed in it,
# then replayed with SDL's disk driver as the sound device, with each SDL 1.2 library:
#   tests/app/test_sound.sh BUILD_DIR SOURCE_DIR
# - The replay agrees with the recording on every frame, with sound as without a device.
# - What it played holds each effect of its sound log, found by its waveform where the log
#   says it began, at most one buffer after the frame asked for it: the menu's three changes
#   and its start, then both ships' shots and hits. After M, only silence.
# - The two libraries play the same effects at the same frames.
# - Without a sound device the game plays and says nothing.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=60  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"
recording=$work/duel.rec

# The recorded run, without a sound device: it says nothing.
export SDL_AUDIODRIVER=none VALDRUN_RECORD=$recording
start_game
check "a window to record" $? "none in $deadline s: $(cat "$err")" || { finish; exit; }
unset VALDRUN_RECORD SDL_AUDIODRIVER
until_true $deadline says menu
check "the menu" $? "it reads: $(reading)"
# o three times comes back to the left ship's control: three changes heard, then the start.
xdotool key o key o key o key Return
until_true $deadline in_duel
check "o o o and Enter start the keyboard's duel" $? "it reads: $(reading)"
xdotool keydown d keydown Up keydown Control_L keydown Control_R
until_true $deadline both_hit
check "both ships are hit, steered and firing" $? "it reads: $(reading)"
muted_at=$(reading)
xdotool key m
until_true $deadline eval '[ "$(reading)" != "$muted_at" ]'
check "M leaves the duel going: another hit" $? "it reads: $(reading)"
xdotool keyup d keyup Up keyup Control_L keyup Control_R key Escape
until_true $deadline says menu
check "Escape goes back to the menu" $? "it reads: $(reading)"
xdotool key Escape
ended_with $pid 0
check "the game without a sound device ends with status 0" $? "status $status"
[ ! -s "$err" ]
check "and says nothing" $? "$(cat "$err")"
grep -q " d109 " "$recording"
check "the recording holds M" $? "$(grep -c ' d109 ' "$recording") presses"
count=$(wc -l <"$recording")

# replay NAME [ENVIRONMENT...]: the recording replayed in a window in the data folder, with
# its messages in $work/NAME.err; true when it ends with status 0 as recorded.
replay() {
    local name=$1
    shift
    err=$work/$name.err
    (cd "$source/data" && env VALDRUN_REPLAY="$recording" "$@" "$build/valdrun") 2>"$err" &
    pid=$!
    until_true 600 has_ended $pid || keep_evidence $pid "a replay not over in 600 s"
    ended_with $pid 0 && grep -q -x -F "Replay of $recording: $((count - 1)) frames, as recorded" "$err"
}

replay silent SDL_AUDIODRIVER=none
check "without a device: every frame as recorded" $? "status $status: $(cat "$err")"
[ "$(cat "$err")" = "Replay of $recording: $((count - 1)) frames, as recorded" ]
check "and nothing else said" $? "$(cat "$err")"

classic_sdl
check "the classic SDL 1.2, unpacked from Debian's package" $? "$classic"
libraries=sdl12-compat
[ -d "$classic" ] && libraries="$libraries classic"
for library in $libraries; do
    libs=
    [ $library = classic ] && libs=$classic
    replay $library LD_LIBRARY_PATH=$libs SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$library.raw" \
        SDL_DISKAUDIODELAY=23 VALDRUN_SOUND_LOG="$work/$library.log"
    check "$library: with sound, every frame as recorded" $? "status $status: $(cat "$err")"
    /usr/bin/python3 "$support/heard.py" "$work/$library.log" "$work/$library.raw" "$source/data" \
        >"$work/$library.heard" 2>"$work/$library.faults"
    check "$library: each effect heard where and when its log says" $? "$(head -n 20 "$work/$library.faults")"
    first=$(head -n 4 "$work/$library.heard" | cut -d' ' -f2 | tr '\n' ' ')
    [ "$first" = "choice.wav choice.wav choice.wav start.wav " ]
    check "$library: the menu's three changes and its start first" $? "$first"
    for effect in shot_left shot_right hit_left hit_right; do grep -q " $effect.wav" "$work/$library.heard" || break; done
    check "$library: both ships' shots and hits" $? "$(sort "$work/$library.heard" | uniq -c | head)"
    grep -q -x 'loudest after the mute 0' "$work/$library.heard"
    check "$library: after M only silence" $? "$(tail -n 2 "$work/$library.heard")"
    grep -q '^buffers [1-9]' "$work/$library.log"
    check "$library: the mixer's buffers counted" $? "$(tail -n 1 "$work/$library.log")"
done
if [ -d "$classic" ]; then
    effects() { grep '^[0-9]' "$work/$1.heard" | sort; }
    [ "$(effects sdl12-compat)" = "$(effects classic)" ]
    check "both libraries play the same effects at the same frames" $? \
        "$(diff <(effects sdl12-compat) <(effects classic) | head)"
fi

finish
