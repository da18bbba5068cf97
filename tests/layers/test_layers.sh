#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers as the build keeps them: a source of a lower layer that includes a header of a
# higher one does not compile, one that includes a lower layer's header does, and a tool of the
# assets cannot reach the game. An include by a path from the source's own folder
# ("../match/...") would slip past the layers' include folders, so no source of the game, its
# tools or its tests names one. The platform is the one door to the machine: no source above
# it includes an SDL header or calls SDL, and only the platform includes its own
# implementations (platform/desktop/, platform/web/). Among the tests, only the helpers
# (tests/support/) and the tests of those implementations (tests/platform/) may do either.
set -u
build=$1
tree=$2
source "$tree/tests/support/script.sh"

# refused CASE HEADER: the case must fail to build, and for want of that very header.
refused() {
    cmake --build "$build" --target "layers_$1" >"$work/$1.log" 2>&1
    local status=$?
    [ $status != 0 ] && grep -q "$2: No such file or directory" "$work/$1.log"
    check "$1 is refused" $? "status $status: $(tail -n 5 "$work/$1.log")"
}
refused assets_includes_sim sim/gscheduler.h
refused assets_includes_match match/gengine.h
refused sim_includes_match match/gengine.h
refused sim_includes_app app/happlication.h
refused sim_includes_screens screens/mmenu.h
refused platform_includes_assets assets/hmodel.h
refused tool_includes_match match/gengine.h

for case in sim_includes_assets assets_includes_platform; do
    cmake --build "$build" --target "layers_$case" >"$work/down.log" 2>&1
    check "$case builds" $? "$(tail -n 5 "$work/down.log")"
done

# by_path FILE...: the includes that name a path from the including file's folder.
by_path() { grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\.\.?/' "$@"; }
by_path "$tree/tests/layers/sim_includes_match_by_path.cpp" >/dev/null
check "an include by path is found" $? "the search misses ../match/controltype.h"
sources=$(find "$tree"/{platform,assets,sim,app,match,screens,tools,tests,bench} \
    -name '*.cpp' -o -name '*.h' | grep -v '/tests/layers/')
by_path $sources >"$work/by_path"
check "no source includes by path" $([ ! -s "$work/by_path" ]; echo $?) "$(cat "$work/by_path")"

# sdl FILE...: the lines that include an SDL header, call an SDL function or name an SDL key.
sdl() { grep -HnE '#[[:space:]]*include[[:space:]]*[<"](SDL/)?SDL|\bSDL_[A-Za-z_]+[[:space:]]*\(|\bSDLK_' "$@"; }
sdl "$tree/tests/support/sdlwindow.cpp" >/dev/null
check "an SDL call is found" $? "the search misses tests/support/sdlwindow.cpp"
above=$(find "$tree"/{assets,sim,app,match,screens,tools,bench} "$tree/tests" \
    \( -path "$tree/tests/support" -o -path "$tree/tests/platform" \) -prune \
    -o \( -name '*.cpp' -o -name '*.h' \) -print)
sdl $above >"$work/sdl"
check "nothing above the platform reaches SDL" $([ ! -s "$work/sdl" ]; echo $?) "$(cat "$work/sdl")"
inside() { grep -HnE '#[[:space:]]*include[[:space:]]*["<]platform/(desktop|web)/' "$@"; }
inside $above $(find "$tree/tests/support" -name '*.cpp' -o -name '*.h') >"$work/inside"
check "only the platform includes its implementations" $([ ! -s "$work/inside" ]; echo $?) "$(cat "$work/inside")"
finish
