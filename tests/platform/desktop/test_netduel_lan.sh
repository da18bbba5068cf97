#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Joining a network duel on the local network (VALDRUN_JOIN with no host), off screen, in a
# network namespace of the test's own whose one network is the loopback, with the broadcast
# address routed to it (so nothing leaves the machine):
#   tests/platform/desktop/test_netduel_lan.sh BUILD_DIR SOURCE_DIR
# - With no host there, the guest says that none answers and goes on at one keyboard.
# - A host that waits is found, joined and named by its address.
# - A host that plays has no room for another: a second guest finds none.
set -u
if [ "${VALDRUN_TEST_NETNS:-}" != 1 ]; then
    if ! unshare -n true 2>/dev/null; then
        echo "no network namespace here: skipped"
        exit 77
    fi
    VALDRUN_TEST_NETNS=1 exec unshare -n -- bash "$0" "$@"
fi
if ! ip link set lo up || ! ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1; then
    echo "no network of the test's own: skipped"
    exit 77
fi
build=$1
tree=$2
export SDL_VIDEODRIVER=offscreen
source "$tree/tests/support/script.sh"
port=$(free_udp_port)

# start NAME VARIABLE=VALUE: the game in a folder of its own, its standard error in NAME.err.
start() {
    game_folders "$tree" "$1"
    (cd "$work/$1" && env "$2" "$build/valdrun") 2>"$work/$1.err" &
}
alone="No network duel answers on the local network; the game goes on at one keyboard"

start lonely "VALDRUN_JOIN=:$port"
lonely=$!
until_true 60 said "$alone" "$work/lonely.err"
check "with no host there the guest says none answers" $? "$(cat "$work/lonely.err")"
said "Looking for a network duel on the local network, on port $port" "$work/lonely.err"
check "after saying where it looks" $? "$(cat "$work/lonely.err")"
kill -0 $lonely 2>/dev/null
check "and goes on at one keyboard" $? "it has ended: $(cat "$work/lonely.err")"
kill -TERM $lonely
ended_with $lonely 0
check "then closes with status 0" $? "status $status"

start host "VALDRUN_HOST=$port"
host=$!
until_true 60 said "Waiting for the other player on port $port" "$work/host.err"
check "the host waits" $? "$(cat "$work/host.err")"
start guest "VALDRUN_JOIN=:$port"
guest=$!
until_true 60 said "Joined the network duel at 127.0.0.1:$port" "$work/guest.err"
check "a guest finds the host and names it" $? "guest: $(cat "$work/guest.err"); host: $(cat "$work/host.err")"
until_true 60 said "The other player has joined: the network duel begins" "$work/host.err"
check "the host takes it" $? "$(cat "$work/host.err")"

start second "VALDRUN_JOIN=:$port"
second=$!
until_true 60 said "$alone" "$work/second.err"
check "a host that plays has no room for a second guest" $? "$(cat "$work/second.err")"
kill -TERM $second
ended_with $second 0
check "which closes with status 0" $? "status $status"
grep -q "tried to join\|asked to join" "$work/host.err"
check "and the host heard nothing of it" $([ $? = 1 ]; echo $?) "$(cat "$work/host.err")"

kill -TERM $guest
ended_with $guest 0
check "the guest closes with status 0" $? "status $status"
until_true 60 said "The other player has left the network duel; the game goes on at one keyboard" "$work/host.err"
check "the host is told" $? "$(cat "$work/host.err")"
kill -TERM $host
ended_with $host 0
check "the host closes with status 0" $? "status $status"

finish
