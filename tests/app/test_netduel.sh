#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A network duel between two games on this machine, each in a window on an X server of its
# own, with real keys sent to each (xdotool); every packet stays on the loopback:
#   tests/app/test_netduel.sh BUILD_DIR SOURCE_DIR [lossy]
# runs the first four parts below, or with `lossy` the fifth alone.
# - The host waits; the guest joins; both say so. Enter from the host starts the duel on both;
#   the host player steers with the arrows and fires with Right Ctrl, the guest fires with
#   Left Ctrl, and each flies their own ship (the host the left one, the guest the right one):
#   both are hit. The games compare their digests as they play, and nothing differs.
# - Escape from the guest goes back to the menu on both; the host's o and the guest's p p and
#   Enter (each chooses only their own ship), a duel of two computer pilots to its end: the
#   same result on both (the seed is shared).
# - Then again through a relay that holds every packet 50 ms each way (100 ms of round trip):
#   a duel of two computer pilots, the same on both; the guest killed in the middle: the host
#   says so and goes on at one keyboard, Escape back to the menu and out, status 0.
# - Escape in the menu from either ends both games with status 0; the other is told.
# - Then through a relay that loses 5 % of the datagrams and reorders some: in the menu the
#   guest's o and the host's p change nothing; 40 key changes in one frame from the guest and
#   keys mashed on both while the guest's game stalls leave the duel going, the host saying
#   the link unsteady and steady again; the guest's arrows never move the left ship; a duel of
#   two computer pilots with an outage of 3 s plays to its end, the same on both.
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
# $who names the side in the file names of each side's pictures (see keep).
on_guest() { DISPLAY=$guest_display window=$guest_window pid=$guest_pid who=guest "$@"; }
on_host() { DISPLAY=$host_display window=$host_window pid=$host_pid who=host "$@"; }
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
# shot_py CODE ARGS...: CODE in Python, with tests/support/shot.py as `shot` and ARGS in sys.argv.
shot_py() { /usr/bin/python3 -c "import sys; sys.path.insert(0, '$source/tests/support'); import shot; $1" "${@:2}"; }
# keep NAME: a shot of this side's window, kept as its NAME.
keep() { take_lit "$who-$1"; }
# same_choice SIDE NAME: the window shows the choice of the SIDE (left or right) ship that this
# side's kept shot NAME shows, where the menu shows it (shot.CHOICE_BOXES). The pictures stand
# still, and those of the arrows and of W A S D differ in only an eighth of the box.
same_choice() {
    take_lit now && shot_py 'a, b = (shot.load(f) for f in sys.argv[1:3])
sys.exit(0 if shot.differ(a, b, shot.CHOICE_BOXES[sys.argv[3] == "right"]) < 0.02 else 1)' \
        "$work/now.png" "$work/$who-$2.png" "$1"
}
other_choice() { ! same_choice "$@"; }
# red_at X0 Y0 X1 Y1: the window shows a part of the red ship in the box.
red_at() {
    take now && shot_py 'sys.exit(0 if shot.red_at(shot.load(sys.argv[1]), [int(v) for v in sys.argv[2:6]]) else 1)' \
        "$work/now.png" "$@"
}
# pilots_duel: from the menu of the start (W A S D on the left, the arrows on the right), the
# host's o and the guest's p p, each choosing the computer for their own ship, and the
# guest's Enter once the host's o is on its screen: both show a duel of two computer pilots.
pilots_duel() {
    on_guest keep choices
    on_host xdotool key o
    until_true $deadline on_guest other_choice left choices
    check "o from the host: the left ship's choice changes on the guest's screen" $? "$(on_guest reading)"
    on_guest xdotool key p key p key Return
    until_true $deadline both in_duel
    check "then p p Enter from the guest: a duel on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
}
nothing_differs() {
    ! grep -q differ "$host_err" "$guest_err"
    check "$1: the two games never differ" $? "host: $(cat "$host_err"); guest: $(cat "$guest_err")"
}

if [ "${3:-}" != lossy ]; then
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
pilots_duel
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
fi

if [ "${3:-}" = lossy ]; then
# Through a relay that loses 5 % of the datagrams each way and holds some back behind the next
# (the same ones every run: a seed), with an outage of every datagram on cue (SIGUSR1).
unsteady="The link to the other game is unsteady; the network duel waits"
steady="The link is steady again; the network duel goes on"
# times LINE FILE: how many times FILE holds LINE, whole; said_more LINE FILE COUNT: more than
# COUNT times.
times() { grep -c -F -x "$1" "$2"; }
said_more() { [ "$(times "$1" "$2")" -gt "$3" ]; }
port=$(free_udp_port)
relay_port=$(free_udp_port)
"$source/tests/support/udprelay.py" "$relay_port" "$port" 10 --loss 5 --reorder --seed 7 --outage-for 3 \
    2>"$work/lossy-relay.log" &
relay=$!
start_pair "$relay_port" || { finish; exit; }
lossy="5 % loss"

# In the menu each player changes only their own ship's choice: the guest's o and the host's
# p change nothing on either screen, and the p and the o that follow them, which do, show that
# they have come and gone.
both keep menu
on_guest xdotool key o key p
until_true $deadline both other_choice right menu
check "$lossy: p from the guest: the right ship's choice changes on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
both same_choice left menu
check "$lossy: o from the guest before it changes the left ship's on neither" $? "$(on_host reading)"
both keep menu
on_host xdotool key p key o
until_true $deadline both other_choice left menu
check "$lossy: o from the host: the left ship's choice changes on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
both same_choice right menu
check "$lossy: p from the host before it changes the right ship's on neither" $? "$(on_guest reading)"
both keep computer-left  # the computer flies the left ship: the host's o chose it
on_host xdotool key o
until_true $deadline both other_choice left computer-left
check "$lossy: o from the host again: the arrows on the left, W A S D on the right" $? "host: $(on_host reading)"

# 20 letters typed into the guest's window while its game is stopped come in one pass: 40 key
# changes in one frame, beyond a frame's 32. Then the guest's Enter starts the duel on both.
kill -STOP "$guest_pid"
on_guest xdotool type --delay 20 abcdefghijklmnqrstuv
kill -CONT "$guest_pid"
on_guest xdotool key Return
until_true $deadline both in_duel
check "$lossy: 40 key changes in one frame from the guest, then Enter: a duel on both" $? \
    "host: $(on_host reading), guest: $(on_guest reading); $(cat "$guest_err")"

# The guest's arrows steer the right ship alone: held until the right ship has crossed to the
# bottom left corner, they never bring the left ship down.
on_guest xdotool keydown Down keydown Left
until_true $deadline on_host red_at 0 420 250 480
check "$lossy: the guest's Down and Left bring the right ship to the bottom left" $? "$(on_host reading)"
! on_host left_ship_down && ! on_guest left_ship_down
check "$lossy: and the left ship stays where it was" $? "host: $(on_host reading)"
on_guest xdotool keyup Down keyup Left

# Keys mashed on both while the guest's game stalls for a second: the host says the link is
# unsteady and, once the guest is back, steady again; the duel goes on.
unsteady_before=$(times "$unsteady" "$host_err") steady_before=$(times "$steady" "$host_err")
kill -STOP "$guest_pid"
until_true $deadline said_more "$unsteady" "$host_err" "$unsteady_before"
check "$lossy: the guest stopped: the host says the link is unsteady" $? "$(cat "$host_err")"
on_host xdotool type --delay 20 wasdqwasdq
on_guest xdotool type --delay 20 wasdqwasdq
kill -CONT "$guest_pid"
until_true $deadline said_more "$steady" "$host_err" "$steady_before"
check "$lossy: the guest back: the host says it is steady again" $? "$(cat "$host_err")"
until_true $deadline both in_duel
check "$lossy: the duel goes on on both" $? "host: $(on_host reading), guest: $(on_guest reading)"

# A duel of two computer pilots with an outage of 3 s in the middle: each game says the link
# is unsteady, then steady again, and the duel plays to its end on both, the same.
on_guest xdotool key Escape
until_true $deadline both_read menu
check "$lossy: Escape from the guest: the menu on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
on_host xdotool key o key o
until_true $deadline on_guest same_choice left computer-left
check "$lossy: o o from the host: the computer on the left, on the guest's screen" $? "$(on_guest reading)"
on_guest xdotool key p key Return
until_true $deadline both in_duel
check "$lossy: then p Enter from the guest: a duel of two computer pilots on both" $? \
    "host: $(on_host reading), guest: $(on_guest reading)"
host_before=$(times "$steady" "$host_err") guest_before=$(times "$steady" "$guest_err")
kill -USR1 "$relay"
steady_again() { said_more "$steady" "$host_err" "$host_before" && said_more "$steady" "$guest_err" "$guest_before"; }
until_true $deadline steady_again
check "$lossy: an outage of 3 s: both say the link is unsteady, then steady again" $? \
    "host: $(cat "$host_err"); guest: $(cat "$guest_err")"
until_true 600 both_read result
check "$lossy: the computer pilots' duel ends on both" $? "host: $(on_host reading), guest: $(on_guest reading)"
on_host take_lit host-result && on_guest take_lit guest-result
[ "$("$shot" differ "$work/host-result.png" "$work/guest-result.png")" = 0.0000 ]
check "$lossy: with the same result" $? "$("$shot" differ "$work/host-result.png" "$work/guest-result.png") of it differs"
! grep -q -e differ -e "sent what a network duel does not" -e silent "$host_err" "$guest_err"
check "$lossy: the two games never differ nor part" $? "host: $(cat "$host_err"); guest: $(cat "$guest_err")"
on_guest xdotool key x
until_true $deadline both_read menu
on_guest xdotool key Escape
on_host ended_with "$host_pid" 0
check "$lossy: Escape in the menu from the guest ends the host's game with status 0" $? "status $status"
on_guest ended_with "$guest_pid" 0
check "$lossy: and the guest's" $? "status $status"
kill "$relay" 2>/dev/null
wait "$relay" 2>/dev/null
cat "$work/lossy-relay.log"
fi

finish
