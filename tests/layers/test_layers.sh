#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers as the build keeps them: a source of a lower layer that includes a header of a
# higher one does not compile, one that includes a lower layer's header does. An include by a
# path from the source's own folder ("../match/...") would slip past the layers' include
# folders, so no source of the game, its tools or its tests names one.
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
finish
