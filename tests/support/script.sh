# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the shell tests: sourced, it counts checks and gives each script a temporary
# folder $work, removed when the script ends (copied to $KEEP_WORK first, if set, to look at
# its pictures and messages), and an X server of its own on request (on_x_server). Finish
# with `finish`.

# The programs these scripts start unload the GL driver at exit, which hides the driver's own
# one-time allocations from the leak checker of a sanitizer build; the game's own leaks are
# checked in-process by the test programs.
export ASAN_OPTIONS=detect_leaks=0
support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

failures=0
passes=0
check() {  # check NAME CONDITION-RESULT DETAIL; as false as the condition
    if [ "$2" = 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1: $3"; failures=$((failures + 1)); fi
    [ "$2" = 0 ]
}
finish() {
    echo "$passes passed, $failures failed"
    [ $failures = 0 ]
}
work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && cp -r "$work" "$KEEP_WORK"; rm -rf "$work"' EXIT

# xvfb_options SIZE [resets]: the options of a script's Xvfb, one screen of SIZE (WIDTHxHEIGHT)
# pixels at 24 bits. An X server resets when its last client has gone and refuses connections
# meanwhile, which a game started right after the last one ended would meet, so the server
# runs with -noreset unless `resets` asks for a server that resets as X servers do.
xvfb_options() {
    local options="-screen 0 ${1}x24"
    [ "${2:-}" = resets ] || options="-noreset $options"
    echo "$options"
}

# on_x_server [--resets] SIZE SCRIPT ARGS...: the rest of SCRIPT runs on an Xvfb of its own
# (see xvfb_options), in a real window rather than SDL's offscreen driver. Outside, SCRIPT is
# run again with ARGS under xvfb-run, in place of this run; inside, this returns at once, and
# the scripts that SCRIPT starts get X servers of their own when they ask.
on_x_server() {
    local resets=
    if [ "$1" = --resets ]; then
        resets=resets
        shift
    fi
    local size=$1 script=$2
    shift 2
    if [ "${VALDRUN_X_SERVER_FOR:-}" = "$script" ]; then
        unset VALDRUN_X_SERVER_FOR SDL_VIDEODRIVER
        return 0
    fi
    rm -rf "$work"  # exec skips the EXIT trap
    export VALDRUN_X_SERVER_FOR=$script
    exec xvfb-run -a -s "$(xvfb_options "$size" $resets)" bash "$script" "$@"
}

# until_true SECONDS COMMAND...: runs COMMAND again and again until it succeeds; false when
# the seconds have run out. Tests wait for what they need this way, never for a fixed time.
until_true() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

# game_folders SOURCE_DIR NAME...: a folder of the game's own for each NAME in the test's, with
# the game's data files.
game_folders() {
    local tree=$1 name
    shift
    for name; do
        mkdir -p "$work/$name" && cp "$tree"/data/* "$work/$name/" || return
    done
}

# said LINE FILE: FILE holds LINE, whole.
said() { grep -q -F -x "$1" "$2"; }
# free_udp_port: a UDP port that nothing on this machine listens on now.
free_udp_port() {
    /usr/bin/python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("", 0))
print(s.getsockname()[1])'
}

# game_window PID: sets $window to the game's window once it has one: its name and its process
# both, as another game may be open. `xdotool search --sync` gives up with an X error when a
# window vanishes while it looks, and SDL makes and drops a small window of its own while the
# game starts, so every look is a search of its own.
game_window() {
    window=$(xdotool search --all --pid "$1" --name '^Valdrun$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# game_up PID: the game has started SDL and opened its OpenGL drawable (Mesa's GL driver, a
# *_dri.so, is mapped), after SDL_Init has set up the handler that turns SIGTERM into a quit
# event: from then on SIGTERM closes the game as a window manager's close does. Under the
# offscreen driver there is no window to wait for instead.
game_up() { grep -q '_dri\.so' "/proc/$1/maps" 2>/dev/null; }
# has_ended PID: the process is gone, or has exited and waits to be reaped.
has_ended() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 0
    [ "${state%% *}" = Z ]
}
up_or_ended() { game_up "$1" || has_ended "$1"; }
# window_shot PID WINDOW FILE: a picture of the game's window, while the game runs. ImageMagick's
# import, given a window that no longer exists, grabs the X server and waits for a click to
# choose another, so it is not asked once the game has gone, and is ended if the window goes
# in the middle of a shot.
window_shot() {
    [ -n "$2" ] && ! has_ended "$1" && timeout -s KILL 60 import -window "$2" "$3" 2>/dev/null
}
# window_reads PID WINDOW [FILE]: what the game's window shows, as tests/support/shot.py reads a
# picture of it: "menu", "result" or "duel LEFT RIGHT" (the ships' hit points); nothing when no
# picture can be taken. The picture is kept in FILE.
window_reads() {
    local picture=${3:-$work/reading.png}
    window_shot "$1" "$2" "$picture" && "$support/shot.py" screen "$picture"
}

# keep_evidence PID WHY: what a test has of a game it gives up on, before it ends it: the
# stacks of all its threads (gdb) and the X server's window tree, printed and kept in a file
# that outlives the test's folder ($build/evidence, or the temporary folder).
keep_evidence() {
    local folder=${build:-${TMPDIR:-/tmp}}/evidence
    mkdir -p "$folder"
    local file=$folder/$(date +%Y%m%d-%H%M%S)-$1.txt
    {
        echo "== gave up on process $1: $2"
        echo "== its command: $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)"
        echo "== its stacks (gdb -batch -p $1 -ex 'thread apply all bt')"
        gdb -batch -p "$1" -ex 'thread apply all bt' 2>&1
        echo "== the window tree (xwininfo -root -tree) on ${DISPLAY:-no display}"
        xwininfo -root -tree 2>&1
    } >"$file"
    echo "EVIDENCE of process $1 ($2), kept in $file:"
    cat "$file"
}

# ended_with PID STATUS: waits a minute at most for the game to end (then ends it, keeping its
# evidence) and checks how it ended; the status is left in $status.
ended_with() {
    until_true 60 has_ended "$1" || { keep_evidence "$1" "not ended in 60 s"; kill -KILL "$1" 2>/dev/null; }
    wait "$1"
    status=$?
    [ "$status" = "$2" ]
}

# play_and_close LABEL COMMAND...: starts the game with COMMAND, its messages in $work/err,
# waits until it is up, closes it with SIGTERM and checks that it ends with status 0, having
# found its settings and data.
play_and_close() {
    local label=$1
    shift
    "$@" 2>"$work/err" &
    local pid=$!
    until_true 120 up_or_ended $pid || keep_evidence $pid "not up in 120 s"
    game_up $pid
    check "$label: comes up" $? "it ended first: $(cat "$work/err")"
    kill -TERM $pid 2>/dev/null
    ended_with $pid 0
    check "$label: closes with status 0" $? "status $status: $(cat "$work/err")"
    ! grep -q 'Unable to' "$work/err"
    check "$label: finds its settings and data" $? "$(cat "$work/err")"
}
