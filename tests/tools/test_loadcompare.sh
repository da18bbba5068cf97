#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The load comparison, run on one build against itself: every file it makes is dumped twice
# alike, every model and picture of data/ loads, and the damaged models are refused.
set -u
build=$1
tree=$2
source "$tree/tests/support/script.sh"

"$tree/tools/loadcompare/compare.sh" "$build" "$build" "$work/compare" >"$work/out" 2>&1
check "the build loads every file as itself" $? "$(tail -n 20 "$work/out")"
# identical: N files (L models loaded, R refused, T textures)
set -- $(sed -n 's/^identical: \([0-9]*\) files (\([0-9]*\) models loaded, \([0-9]*\) refused, \([0-9]*\) textures)$/\1 \2 \3 \4/p' "$work/out")
check "models load, damaged ones are refused, pictures become textures" \
    $([ $# = 4 ] && [ "$2" -gt 0 ] && [ "$3" -gt 0 ] && [ "$4" -gt 0 ]; echo $?) "$(cat "$work/out")"
finish
