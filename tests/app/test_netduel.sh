#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network duel between two games on this machine, each in a window on an X server of its
# own, with real keys sent to each (xdotool); every packet stays on the loopback:
#   tests/app/test_netduel.sh BUILD_DIR SOURCE_DIR
# - The host waits; the guest joins; both say so. Enter from the host starts the duel on both;
#   the host player steers with the arrows and fires with Right Ctrl, the guest fires with
#   Left Ctrl, and each flies their own ship (the host the left one, the guest the right one):
#   both are hit. The games compare their digests as they play, and nothing differs.
# - Escape from the guest goes back to the menu on both; o p p and Enter from the host, a duel
#   of two computer pilots to its end: the same result on both (the seed is shared).
# - Then again through a relay that holds every packet 50 ms each way (100 ms of round trip):
#   a duel of two computer pilots, the same on both; the guest killed in the middle: the host
#   says so and goes on at one keyboard, Escape back to the menu and out, status 0.
# - Escape in the menu from either ends both games with status 0; the other is told.
# Every step waits for what it needs, with a generous deadline; nothing waits a fixed time.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
source "$source/tests/support/script.sh"
on_x_server 1024x768 "$0" "$@"
deadline=120  # seconds for anything to happen, however busy the machine
source "$source/tests/support/desktop.sh"

# The guest's X server, beside the host's.
xvfb_display() { [ -s "$work/guest-display" ]; }
Xvfb -displayfd 3 $(xvfb_options 1024x768) -nolisten tcp 3>"$work/guest-display" 2>"$work/guest-xvfb.log" &
guest_server=$!
trap 'kill $guest_server 2>/dev/null; [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"' EXIT
until_true $deadline xvfb_display
check "a second X server for the guest" $? "$(cat "$work/guest-xvfb.log")" || { finish; exit; }
host_display=$DISPLAY
guest_display=:$(cat "$work/guest-display")

# on_guest COMMAND...: COMMAND on the guest's X server, with its game's window and process.
on_guest() { DISPLAY=$guest_display window=$guest_window pid=$guest_pid "$@"; }
on_host() { DISPLAY=$host_display window=$host_window pid=$host_pid "$@"; }
both() { on_host "$@" && on_guest "$@"; }
both_read() { both says "$1"; }

# start_pair PORT_TO_JOIN: the host on $port, then the guest joining PORT_TO_JOIN, each in a
# data folder of its own; both have said that the duel begins.
start_pair() {
    game_folders "$source" host guest
    VALDRUN_HOST=$port start_game "$work/host"
    check "the host's window" $? "none in $deadline s: $(cat "$err")" || return
    host_pid=$pid host_window=$window host_err=$err
    until_true $deadline said "Waiting for the other player on port $port" "$host_err"
    check "the host waits for the other player" $? "$(cat "$host_err")"
    DISPLAY=$guest_display VALDRUN_JOIN=127.0.0.1:$1 start_game "$work/guest"
    check "the guest's window" $? "none in $deadline s: $(cat "$err")" || return
    guest_pid=$pid guest_window=$window guest_err=$err
    until_true $deadline said "The other player has joined: the network duel begins" "$host_err"
    check "the host says the other player has joined" $? "$(cat "$host_err")"
    until_true $deadline said "Joined the network duel at 127.0.0.1:$1" "$guest_err"
    check "the guest says it has joined" $? "$(cat "$guest_err")"
    until_true $deadline both_read menu
    check "both show the menu" $? "host: $(on_host reading), guest: $(on_guest reading)"
}
# pilots_duel: o p p and Enter from the host: both show a duel of two computer pilots.
pilots_duel() {
    on_host xdotool key o key p key p key Return
    until_true $deadline both in_duel
    check "o p p Enter from the host: a duel on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
}
nothing_differs() {
    ! grep -q differ "$host_err" "$guest_err"
    check "$1: the two games never differ" $? "host: $(cat "$host_err"); guest: $(cat "$guest_err")"
}

port=$(free_udp_port)
start_pair "$port" || { finish; exit; }

on_host xdotool key Return
until_true $deadline both in_duel
check "Enter from the host starts the duel on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
# Both ships down to the bottom edge, where each one's shots meet the other (the host's Down
# is the left ship's S, the guest's S the right ship's Down), then both firing, in short bursts
# of play between pauses (p, from the host, on both) until both ships are hit: a look at two
# screens may take longer on a slow machine than the whole rest of the duel.
on_host xdotool keydown Down
on_guest xdotool keydown s
until_true $deadline on_host left_ship_down
check "the host's Down moves the left ship" $? "no blue ship at the bottom"
on_host xdotool keyup Down
on_guest xdotool keyup s
burst() { on_host xdotool key p sleep 0.3 key p && both both_hit; }
on_host xdotool key p keydown Control_R
on_guest xdotool keydown Control_L
until_true $deadline burst
on_host xdotool keyup Control_R
on_guest xdotool keyup Control_L
on_guest xdotool key Escape
until_true $deadline both_read menu
check "Escape from the guest: the menu on both" $? "host: $(on_host reading), guest: $(on_guest reading)"

pilots_duel
until_true 600 both_read result
check "the computer pilots' duel ends on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
on_host take_lit host-result && on_guest take_lit guest-result
[ "$("$shot" differ "$work/host-result.png" "$work/guest-result.png")" = 0.0000 ]
check "with the same result" $? "$("$shot" differ "$work/host-result.png" "$work/guest-result.png") of it differs"
nothing_differs "on the loopback"
on_guest xdotool key x
until_true $deadline both_read menu
check "a key from the guest: the menu on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
on_guest xdotool key Escape
on_host ended_with "$host_pid" 0
check "Escape in the menu from the guest ends the host's game with status 0" $? "status $status"
on_guest ended_with "$guest_pid" 0
check "and the guest's" $? "status $status"
said "The other player has ended the network duel" "$host_err"
check "the host is told" $? "$(cat "$host_err")"

# Through the relay, 100 ms of round trip.
port=$(free_udp_port)
relay_port=$(free_udp_port)
"$source/tests/support/udprelay.py" "$relay_port" "$port" 50 2>"$work/relay.log" &
relay=$!
start_pair "$relay_port" || { finish; exit; }
on_host xdotool key o key p key p key Return
until_true $deadline both in_duel
check "100 ms round trip: a duel of two computer pilots on both" $? \
    "host: $(on_host reading), guest: $(on_guest reading)"
until_true $deadline both one_hit
check "100 ms round trip: a ship is hit, on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
kill -KILL "$guest_pid"
wait "$guest_pid" 2>/dev/null
gone="The other game is silent; the network duel ends and the game goes on at one keyboard"
until_true $deadline said "$gone" "$host_err"
check "the guest killed: the host says so" $? "$(cat "$host_err")"
nothing_differs "100 ms round trip"
on_host xdotool key Escape
until_true $deadline on_host says menu
check "the host goes on at one keyboard: Escape, the menu" $? "$(on_host reading)"
on_host xdotool key Escape
on_host ended_with "$host_pid" 0
check "and Escape ends it with status 0" $? "status $status: $(cat "$host_err")"
kill "$relay" 2>/dev/null

finish
