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
sleep 1.2
import -window root "$out/menu-$size.png"
xdotool key o p p Return
sleep 6
import -window root "$out/duel-$size.png"
for _ in $(seq 1 150); do
    sleep 1
    import -window root "$work/now.png"
    if [ "$("$here/tools/screenkind.py" "$work/now.png")" = result ]; then
        break
    fi
done
sleep 0.5
import -window root "$out/result-$size.png"
xdotool key space
sleep 0.5
xdotool key Escape
wait $pid
