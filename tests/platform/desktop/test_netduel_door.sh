#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Strangers at a waiting host's door, off screen, each followed by a guest who has the host's
# code (tests/platform/desktop/strangers.py and netpeer):
#   tests/platform/desktop/test_netduel_door.sh BUILD_DIR SOURCE_DIR [STRANGER...]
# - once:   one CONNECT never completed, answered with 2 datagrams at most;
# - flood:  CONNECTs from 200 ports of another address for FLOOD_S seconds, answered with at
#           most twice their bytes, and the host says that strangers were turned away;
# - holder: a game that connects, says nothing, and connects again whenever it is let go;
# - replay: a real guest's datagrams, overheard at an earlier host, sent again to a new one,
#           which lets nobody in;
# - hello:  a game of another build, let go.
# (All of them, unless strangers are named.) After each the guest joins within JOIN_S seconds
# of its join's start (by the host's word), and the two play: they stay in the duel with
# nothing said of differing or silence while a stranger that goes on is at work (PLAY_S
# seconds after one that is done); then the guest leaves, and both close with status 0.
set -u
build=$(cd "$1" && pwd)
tree=$(cd "$2" && pwd)
shift 2
export SDL_VIDEODRIVER=offscreen
source "$tree/tests/support/script.sh"
# Whatever the script started and left running is ended with it.
started=()
trap 'kill -KILL "${started[@]}" 2>/dev/null; [ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"' EXIT
peer=$build/tests/platform/desktop/netpeer
strangers=$tree/tests/platform/desktop/strangers.py
deadline=120  # seconds for anything to happen, however busy the machine
JOIN_S=5
PLAY_S=3
FLOOD_S=10
HOLDER_S=20
joined="The other player has joined: the network duel begins"
left="The other player has left the network duel; the game goes on at one keyboard"
# What either game says when a duel goes wrong.
trouble='differ|silent|sent what a network duel does not|goes on at one keyboard'

# start_game NAME VARIABLE=VALUE: the game in a folder of its own, its standard error in
# $work/NAME.err and its process in $pid.
start_game() {
    game_folders "$tree" "$1"
    (cd "$work/$1" && exec env "$2" "$build/valdrun") 2>"$work/$1.err" &
    pid=$!
    started+=($pid)
}
# start_host LABEL: a host on a free port ($port), its process in $host, its messages in
# $host_err, once it waits and has given the code a guest joins with ($code).
hosts=0
start_host() {
    hosts=$((hosts + 1))
    port=$(free_udp_port)
    start_game host$hosts "VALDRUN_HOST=$port"
    host=$pid host_err=$work/host$hosts.err
    until_true $deadline gives_code
    check "$1: the host waits and gives its code" $? "$(cat "$host_err")"
}
gives_code() {
    said "Waiting for the other player on port $port" "$host_err" &&
        code=$(sed -n "s|^Send the other player: valdrun --join [^ ]*:$port/\([a-z2-9]\{16\}\)\$|\1|p" "$host_err") &&
        [ -n "$code" ]
}
# join LABEL [PORT]: a guest joins with the host's code (through PORT, the host's by default);
# its process in $guest, its messages in $guest_err, the milliseconds from the start of its
# join (its "Joining" line, once the game is up) until the host said it had joined in $join_ms.
guests=0
join() {
    guests=$((guests + 1))
    local began
    start_game guest$guests "VALDRUN_JOIN=127.0.0.1:${2:-$port}/$code"
    guest=$pid guest_err=$work/guest$guests.err
    until_true $deadline grep -qs "^Joining the network duel at 127.0.0.1:${2:-$port}" "$guest_err"
    check "$1: the guest starts to join" $? "$(cat "$guest_err")" || return
    began=$(date +%s%N)
    until_true $deadline said "$joined" "$host_err"
    check "$1: a guest with the code joins" $? "host: $(cat "$host_err"); guest: $(cat "$guest_err")" || return
    join_ms=$((($(date +%s%N) - began) / 1000000))
    until_true $deadline grep -q "^Joined the network duel at 127.0.0.1:${2:-$port}" "$guest_err"
    check "$1: the guest says it has joined" $? "$(cat "$guest_err")"
}
# join_and_play LABEL [BUSY_PID]: a guest joins (see join) within JOIN_S seconds, and the two
# play (see plays) while BUSY_PID runs, or for PLAY_S seconds.
join_and_play() {
    join "$1" || return
    echo "$1: the guest joined in $join_ms ms"
    [ "$join_ms" -le $((JOIN_S * 1000)) ]
    check "$1: the guest joins within $JOIN_S s of its join's start" $? "in $join_ms ms"
    plays "$1" "${2:-}"
}
# plays LABEL [BUSY_PID]: the duel goes on while BUSY_PID runs, or for PLAY_S seconds: both
# games run and neither says that it went wrong. Then the guest closes with status 0; the host
# is told, goes on at one keyboard, and closes with status 0.
duel_over() { has_ended "$host" || has_ended "$guest" || grep -q -E "$trouble" "$host_err" "$guest_err"; }
over_or_done() { duel_over || has_ended "$1"; }
plays() {
    if [ -n "${2:-}" ]; then
        until_true $deadline over_or_done "$2"
    else
        until_true $PLAY_S duel_over
    fi
    ! duel_over
    check "$1: the duel goes on" $? "host: $(cat "$host_err"); guest: $(cat "$guest_err")"
    kill -TERM "$guest"
    ended_with "$guest" 0
    check "$1: the guest closes with status 0" $? "status $status: $(cat "$guest_err")"
    until_true $deadline said "$left" "$host_err"
    check "$1: the host is told" $? "$(cat "$host_err")"
    kill -TERM "$host"
    ended_with "$host" 0
    check "$1: and closes with status 0" $? "status $status: $(cat "$host_err")"
}
# nobody_joined LABEL: the host still waits after a stranger, and has let nobody in.
nobody_joined() {
    ! said "$joined" "$host_err" && ! has_ended "$host"
    check "$1: the host lets the stranger in no further and still waits" $? "$(cat "$host_err")"
}
# tally LINE: the numbers of strangers.py's closing line ("sent D datagrams B bytes; received D
# datagrams B bytes; ...") in $sent_datagrams, $sent_bytes, $received_datagrams and
# $received_bytes.
tally() {
    read -r sent_datagrams sent_bytes received_datagrams received_bytes \
        <<<"$(echo "$1" | grep -o '[0-9]\+' | head -n 4 | tr '\n' ' ')"
}

# Each stranger at its host, then a guest; a stranger that goes on leaves its process in $busy.
stranger_once() {
    local out
    out=$("$strangers" "$port" once)
    echo "once: $out"
    tally "$out"
    [ "$received_datagrams" -le 2 ] 2>/dev/null
    check "once: the host answers an unfinished CONNECT with 2 datagrams at most" $? "$out"
    nobody_joined once
}
stranger_flood() {
    "$strangers" "$port" flood $FLOOD_S >"$work/flood.out" &
    busy=$!
    started+=($busy)
    until_true $deadline grep -qs flooding "$work/flood.out"
}
flood_answered() {
    local out
    until_true $deadline has_ended $busy
    out=$(tail -n 1 "$work/flood.out")
    echo "flood: $out"
    tally "$out"
    [ "$received_bytes" -le $((2 * sent_bytes)) ] 2>/dev/null
    check "flood: the host's answers are at most twice the flood's bytes" $? "$out"
    grep -q -E '^Strangers tried to join and were turned away \([0-9]+ since the last time\)$' "$host_err"
    check "flood: the host says strangers were turned away" $? "$(cat "$host_err")"
}
stranger_holder() {
    "$peer" "$port" holder $HOLDER_S >"$work/holder.out" &
    busy=$!
    started+=($busy)
    until_true $deadline grep -qs connected "$work/holder.out"
    check "holder: the holder connects" $? "$(cat "$work/holder.out")"
}
stranger_replay() {
    # A guest joins an earlier host through a relay that overhears it, then leaves.
    local out relay relay_port door=("$port" "$code" "$host" "$host_err")
    start_host "replay, overheard"
    relay_port=$(free_udp_port)
    "$tree/tests/support/udprelay.py" "$relay_port" "$port" 0 --capture "$work/overheard" 2>/dev/null &
    relay=$!
    started+=($relay)
    join "replay, overheard" "$relay_port" && plays "replay, overheard"
    kill "$relay"
    port=${door[0]} code=${door[1]} host=${door[2]} host_err=${door[3]}
    out=$("$strangers" "$port" replay "$work/overheard")
    check "replay: the overheard datagrams are sent again" $? "$out"
    echo "replay: $out"
    nobody_joined replay
}
stranger_hello() {
    local out
    out=$("$peer" "$port" hello Valdrun 0.1 elsewhere)
    [ "$(echo "$out" | tail -n 1)" = disconnected ]
    check "hello: a game of another build is let go" $? "$out"
    nobody_joined hello
}

[ $# -gt 0 ] || set -- once flood holder replay hello
for stranger; do
    busy= guest=
    start_host "$stranger" || break  # a host that gives no code lets no guest of these in
    "stranger_$stranger"
    join_and_play "$stranger" "$busy"
    [ "$stranger" != flood ] || flood_answered
    # What a case that failed left running is ended before the next.
    for running in $host $guest $busy; do
        kill -KILL $running 2>/dev/null
        wait $running 2>/dev/null
    done
done

finish
