#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Strangers at a network duel's door (tests/platform/desktop/netpeer), off screen:
#   tests/platform/desktop/test_netduel_strangers.sh BUILD_DIR SOURCE_DIR
# - A game of another build is refused with the host's build, and the host says so.
# - Bytes that are no message are refused and let go; so is a game that says nothing.
# - After each, the host still waits, and a game of its own build joins it.
# - Every sentence of either game reaches the notifications' descriptor too, and standard
#   error holds nothing else.
set -u
build=$1
export SDL_VIDEODRIVER=offscreen
source "$2/tests/support/script.sh"
peer=$build/tests/platform/desktop/netpeer
port=$(free_udp_port)

game_folders "$2" host guest
(cd "$work/host" && VALDRUN_HOST=$port VALDRUN_NOTIFY_FD=3 exec "$build/valdrun") 2>"$work/host.err" \
    3>"$work/host.notified" &
host=$!
until_true 120 said "Waiting for the other player on port $port" "$work/host.err"
check "the host waits" $? "$(cat "$work/host.err")"

# NETPEER-ARGUMENTS # WHAT IT HEARS # WHAT THE HOST SAYS
while IFS='#' read -r arguments heard says; do
    arguments=${arguments% } heard=${heard# } heard=${heard% } says=${says# }
    out=$("$peer" "$port" $arguments)
    [ "$(echo "$out" | tail -n 1)" = disconnected ] && [[ "$out" == $heard* ]]
    check "$arguments: the stranger hears $heard and is let go" $? "$out"
    until_true 60 said "$says" "$work/host.err"
    check "$arguments: the host says so" $? "$(cat "$work/host.err")"
done <<END
hello Valdrun 0.1 elsewhere # refused Valdrun  # A game of another build (Valdrun 0.1 elsewhere) asked to join; it was refused
junk # disconnected # A game that is not a Valdrun network duel tried to join; it was refused
silent # disconnected # Waiting for the other player on port $port
END

(cd "$work/guest" && VALDRUN_JOIN=127.0.0.1:$port VALDRUN_NOTIFY_FD=3 exec "$build/valdrun") 2>"$work/guest.err" \
    3>"$work/guest.notified" &
guest=$!
until_true 120 said "Joined the network duel at 127.0.0.1:$port" "$work/guest.err"
check "then a game of the host's build joins" $? "guest: $(cat "$work/guest.err"); host: $(cat "$work/host.err")"
kill -TERM $guest
ended_with $guest 0
check "the guest closes with status 0" $? "status $status"
kill -TERM $host
ended_with $host 0
check "the host closes with status 0" $? "status $status: $(cat "$work/host.err")"
for game in host guest; do
    cmp -s "$work/$game.err" "$work/$game.notified"
    check "the $game's sentences are its notifications, line for line" $? \
        "$(diff "$work/$game.err" "$work/$game.notified")"
done

finish
