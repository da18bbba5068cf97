#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed game: cmake --install into a fresh prefix, then the launcher as a player
# starts it, three times, with the per-user folder in a temporary home.
set -u
build=$1
tree=$2
export SDL_VIDEODRIVER=offscreen
source "$(dirname "$0")/../support/script.sh"
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1
check "cmake --install" $? "$(cat "$work/log")"

for program in bin/valdrun bin/valdrun-model libexec/valdrun/valdrun; do
    [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ]; check "$program" $? "no executable $program"
done
for page in man6/valdrun.6 man1/valdrun-model.1; do
    [ -f "$prefix/share/man/$page" ]; check "manual page $page" $? "missing"
done

# The menu entry, its icons and the metainfo share one application id.
entries=("$prefix"/share/applications/*.desktop)
check "one desktop entry" $([ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ]; echo $?) "${entries[*]}"
id=$(basename "${entries[0]}" .desktop)
grep -q '^Exec=valdrun$' "${entries[0]}"
check "desktop entry starts the launcher" $? "no Exec=valdrun line"
for size in 48 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ]
    check "icon ${size}x${size} named $id" $? "missing"
done
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ]; check "metainfo named $id" $? "missing"
listing=$(diff <(ls "$tree/data") <(ls "$prefix/share/games/valdrun"))
check "every data file in share/games/valdrun/" $([ -z "$listing" ]; echo $?) "$listing"

# start LABEL: the launcher as a player starts it, closed as a window manager would close it.
start() { play_and_close "$1" "$prefix/bin/valdrun"; }

# First start with only HOME: the folder appears under ~/.local/share with the player's own
# copy of kormo.txt and links to everything else.
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
start "first start"
folder=$HOME/.local/share/valdrun
[ -f "$folder/kormo.txt" ] && [ ! -L "$folder/kormo.txt" ]
check "kormo.txt is a copy of its own" $? "$(ls -l "$folder" 2>&1)"
cmp -s "$folder/kormo.txt" "$prefix/share/games/valdrun/kormo.txt"
check "kormo.txt starts as the installed one" $? "differs"
linked=0
for file in "$prefix"/share/games/valdrun/*; do
    name=${file##*/}
    [ "$name" = kormo.txt ] && continue
    [ "$(readlink -f "$folder/$name")" = "$(readlink -f "$file")" ] || linked=1
done
check "every other file links to the installed data" $linked "$(ls -l "$folder")"

# Second start: the player's settings stay, a lost link comes back, a dangling one goes, and
# a file the player put in place of a link stays theirs.
printf '800 600 0 0 1\n' >"$folder/kormo.txt"
rm "$folder/pozadi.jpg"
ln -s "$work/nowhere/old.jpg" "$folder/old.jpg"
rm "$folder/menu3.bmp"
cp "$prefix/share/games/valdrun/menu3.bmp" "$folder/menu3.bmp"
start "second start"
[ "$(cat "$folder/kormo.txt")" = "800 600 0 0 1" ]
check "the player's kormo.txt is kept" $? "now: $(cat "$folder/kormo.txt")"
[ -L "$folder/pozadi.jpg" ]; check "a removed link is made again" $? "$(ls -l "$folder")"
[ ! -e "$folder/old.jpg" ] && [ ! -L "$folder/old.jpg" ]
check "a dangling link is removed" $? "$(ls -l "$folder")"
[ -f "$folder/menu3.bmp" ] && [ ! -L "$folder/menu3.bmp" ]
check "a player's own file is left alone" $? "$(ls -l "$folder")"

# A network duel through the launcher: --host and --join reach the game, which says so, on
# standard error and in the desktop's notifications (a notify-send of the test's own); a
# --join without a game to join looks on the local network (in a network namespace of the
# test's own, where one can be made: its broadcast stays on this machine).
mkdir -p "$work/bin"
cat >"$work/bin/notify-send" <<END
#!/bin/sh
printf '%s|' "\$@" >>"$work/notified"
echo >>"$work/notified"
END
chmod +x "$work/bin/notify-send"
notified() { grep -qF -e "$1" "$work/notified" 2>/dev/null; }
PATH=$work/bin:$PATH
if unshare -n true 2>/dev/null; then
    unshare -n "$prefix/bin/valdrun" --join 2>"$work/lan.err" &
    lan=$!
    until_true 60 said "No network duel answers on the local network; the game goes on at one keyboard" "$work/lan.err"
    check "--join alone looks on the local network" $? "$(cat "$work/lan.err")"
    kill -TERM $lan
    ended_with $lan 0
    check "and goes on at one keyboard" $? "status $status: $(cat "$work/lan.err")"
fi
port=$(free_udp_port)
"$prefix/bin/valdrun" --host "$port" 2>"$work/host.err" &
host=$!
"$prefix/bin/valdrun" --join "127.0.0.1:$port" 2>"$work/guest.err" &
guest=$!
until_true 120 said "Joined the network duel at 127.0.0.1:$port" "$work/guest.err"
check "--join joins the game that --host started" $? "guest: $(cat "$work/guest.err"); host: $(cat "$work/host.err")"
said "Waiting for the other player on port $port" "$work/host.err" &&
    said "The other player has joined: the network duel begins" "$work/host.err"
check "--host waits on its port, and the other player joins" $? "$(cat "$work/host.err")"
kill -TERM $guest
ended_with $guest 0
check "the guest's window closed: status 0" $? "status $status"
until_true 120 said "The other player has left the network duel; the game goes on at one keyboard" "$work/host.err"
check "the host is told and goes on" $? "$(cat "$work/host.err")"
kill -TERM $host
ended_with $host 0
check "then closes with status 0" $? "status $status: $(cat "$work/host.err")"
until_true 60 notified "--app-name=Valdrun|--icon=$id|Valdrun|Waiting for the other player on port $port|" &&
    until_true 60 notified "Valdrun|Joined the network duel at 127.0.0.1:$port|" &&
    until_true 60 notified "Valdrun|The other player has left the network duel; the game goes on at one keyboard|"
check "the duel's sentences are the desktop's notifications too" $? "$(cat "$work/notified" 2>&1)"

# XDG_DATA_HOME, when set, decides where the folder is.
export XDG_DATA_HOME=$work/xdg
start "with XDG_DATA_HOME"
[ -f "$XDG_DATA_HOME/valdrun/kormo.txt" ]
check "folder under XDG_DATA_HOME" $? "$(ls -R "$work/xdg" 2>&1)"

finish
