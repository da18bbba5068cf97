#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots: the menu, a duel between two computer pilots with shots in
# flight, and the result, in a real window under Xvfb.
#   tools/screenshots.sh BUILD_DIR OUT_DIR [WIDTHxHEIGHT]
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
size=${3:-640x480}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tests/support/script.sh"  # $work, on_x_server, game_window, until_true
on_x_server "$size" "$0" "$@"

cp -r "$here/data/." "$work/"
printf '%s %s 0 0 1\n' "${size%x*}" "${size#*x}" > "$work/kormo.txt"
cd "$work"
"$build/valdrun" &
pid=$!
until_true 60 game_window $pid
xdotool windowfocus --sync "$window"

# Each picture is taken once the screen shows it: the menu, a duel in which both ships have
# been hit (shots in flight), the result.
reads() { window_reads $pid "$window"; }
shows() { [ "$(reads)" = "$1" ]; }
both_hit() { set -- $(reads); [ "${1:-}" = duel ] && [ "$2" -lt 95 ] && [ "$3" -lt 95 ]; }
take() { import -window root "$out/$1-$size.png"; }

until_true 60 shows menu
take menu
xdotool key o p p Return
until_true 300 both_hit
take duel
until_true 600 shows result
take result
# A key counts on the result once its second is over; then Escape in the menu ends the game.
back_to_menu() { xdotool key space; shows menu; }
until_true 60 back_to_menu
xdotool key Escape
ended_with $pid 0
