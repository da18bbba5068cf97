#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers as the build keeps them: a source of a lower layer that includes a header of a
# higher one does not compile, one that includes a lower layer's header does.
set -u
build=$1
source "$2/tests/support/script.sh"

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

cmake --build "$build" --target layers_sim_includes_assets >"$work/down.log" 2>&1
check "sim_includes_assets builds" $? "$(tail -n 5 "$work/down.log")"
finish
