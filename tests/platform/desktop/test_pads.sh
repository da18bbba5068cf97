#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gamepads in the real game, in a window under Xvfb, without a pad:
#   tests/platform/desktop/test_pads.sh BUILD_DIR SOURCE_DIR PADS_LIBRARY
# - On sdl12-compat, two virtual pads of SDL 2 (tests/support/virtualpads.c, PADS_LIBRARY,
#   preloaded), in the standard layout the game asks for and, with the player's
#   SDL12COMPAT_USE_GAME_CONTROLLERS=0, by their own numbers: Start starts a duel from the
#   menu, both pads fire and both ships are hit, the first pad's stick or hat and the second's
#   steer their ships, a pad unplugged lets go of its keys while the other plays on, and the
#   right face button goes back to the menu and there ends the game with status 0. The run is
#   recorded, and its replay plays it frame for frame.
# - The game at one keyboard, with no pad, as before the pads: Enter, both Ctrls, Escape.
# - On the classic SDL 1.2, which sees no virtual pad, test_pads's joystick events pushed into
#   its queue.
# Nothing on standard error. Every step waits for what it needs, never a fixed time.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
pads_library=$(realpath "$3")
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=60  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"

left_ctrl=306 right_ctrl=305 key_w=119 key_d=100 key_up=273 escape=27

# The keys held in the latest whole frame of the recording $recording.
keys_now() { tail -n 2 "$recording" | head -n 1 | cut -d '|' -f 3; }
holds() { keys_now | grep -q -w "$1"; }
lets_go() { ! keys_now | grep -q -w "$1"; }
pad() { echo "$*" >&3; }
# tap PAD BUTTON KEY: the button pressed until the game holds KEY, then let go until it does
# not: pads read once a frame miss a press let go before the next frame.
tap() {
    pad button "$1" "$2" 1 && until_true $deadline holds "$3" &&
        pad button "$1" "$2" 0 && until_true $deadline lets_go "$3"
}
quiet() { [ ! -s "$err" ]; }
# to_menu COMMAND...: one step from a duel or a result towards the menu, COMMAND sending
# Escape; true once the menu shows. A duel gets one Escape and the time to leave: a second,
# sent while a slow machine still shows the duel, would end the game in the menu.
left_duel() { case "$(reading)" in duel* | "") return 1 ;; esac; }
to_menu() {
    case "$(reading)" in
    menu) return 0 ;;
    duel* | result) "$@" && until_true $deadline left_duel ;;
    esac
    return 1
}

# The pads' buttons in each layout: fire, Escape, Start.
declare -A fire=([standard]=0 [common]=0) back=([standard]=1 [common]=1) start=([standard]=6 [common]=7)
# The first pad's command that steers up, in each layout: the cross, or the hat.
declare -A up=([standard]="button 0 11 1" [common]="hat 0 0 1")

# play_with_pads LAYOUT [SETTING]: a game with both pads, SDL12COMPAT_USE_GAME_CONTROLLERS
# set to SETTING or, without, left to the game.
play_with_pads() {
    local layout=$1 fifo=$work/pads.$1
    if [ $# -gt 1 ]; then export SDL12COMPAT_USE_GAME_CONTROLLERS=$2; else unset SDL12COMPAT_USE_GAME_CONTROLLERS; fi
    recording=$work/$layout.rec
    mkfifo "$fifo"
    exec 3<>"$fifo"
    LD_PRELOAD=$pads_library VALDRUN_TEST_PADS=$fifo VALDRUN_RECORD=$recording start_game || return
    until_true $deadline says menu
    check "$layout: the menu" $? "$(reading)"
    pad button 0 "${start[$layout]}" 1
    until_true $deadline in_duel
    check "$layout: the first pad's Start starts a duel" $? "$(reading)"
    pad button 0 "${start[$layout]}" 0
    # The left ship steers right and the right one up, both firing, as they meet.
    pad axis 0 0 30000
    pad axis 1 1 -30000
    pad button 0 "${fire[$layout]}" 1
    pad button 1 "${fire[$layout]}" 1
    until_true $deadline both_hit
    check "$layout: both pads' sticks steer, both fire, both ships are hit" $? "$(reading); keys $(keys_now)"
    pad "${up[$layout]}"
    until_true $deadline holds $key_w
    check "$layout: the first pad's ${up[$layout]%% *} steers" $? "$(keys_now)"
    pad detach 0
    until_true $deadline lets_go $left_ctrl && lets_go $key_w && lets_go $key_d && holds $right_ctrl
    check "$layout: the first pad unplugged lets go, the second plays on" $? "$(keys_now)"
    pad button 1 "${fire[$layout]}" 0
    until_true $deadline to_menu tap 1 "${back[$layout]}" $escape
    check "$layout: the right face button goes back to the menu" $? "$(reading)"
    pad button 1 "${back[$layout]}" 1
    ended_with $pid 0
    check "$layout: and there ends the game" $? "status $status"
    quiet
    check "$layout: nothing said" $? "$(cat "$err")"
    exec 3>&-
    unset SDL12COMPAT_USE_GAME_CONTROLLERS
    replay_agrees "$layout"
}

# replay_agrees LAYOUT: the recording of the pads' game replayed off screen, frame for frame.
replay_agrees() {
    local said=$work/replay.$1
    (cd "$source/data" && SDL_VIDEODRIVER=offscreen VALDRUN_REPLAY=$recording exec "$build/valdrun") 2>"$said"
    local status=$? frames=$(($(wc -l <"$recording") - 1))
    [ $status = 0 ] && [ "$(cat "$said")" = "Replay of $recording: $frames frames, as recorded" ]
    check "$1: the recording replays as played" $? "status $status: $(cat "$said")"
}

play_with_pads standard
play_with_pads common 0

# One keyboard, no pad: the standard layout asked for changes nothing there.
start_game
until_true $deadline says menu && xdotool key Return && until_true $deadline in_duel
check "keyboard: Enter starts a duel" $? "$(reading)"
xdotool keydown d keydown Up keydown Control_L keydown Control_R
until_true $deadline both_hit
check "keyboard: both ships steer and fire" $? "$(reading)"
xdotool keyup d keyup Up keyup Control_L keyup Control_R
until_true $deadline to_menu xdotool key Escape && xdotool key Escape
ended_with $pid 0
check "keyboard: Escape back to the menu, and there ends the game" $? "status $status"
quiet
check "keyboard: nothing said" $? "$(cat "$err")"

# The classic library: the pads' events pushed into its own queue.
if classic_sdl; then
    LD_LIBRARY_PATH=$classic ldd "$build/tests/platform/desktop/test_pads" | grep -q -F "$classic/libSDL-1.2.so.0"
    check "classic: test_pads loads the classic library" $? "$(LD_LIBRARY_PATH=$classic ldd "$build/tests/platform/desktop/test_pads")"
    LD_LIBRARY_PATH=$classic SDL_VIDEODRIVER=dummy "$build/tests/platform/desktop/test_pads" >"$work/classic.log" 2>&1
    check "classic: the pads' events become keys" $? "$(tail -n 30 "$work/classic.log")"
else
    check "classic: the classic SDL 1.2" 1 "$classic"
fi
finish
