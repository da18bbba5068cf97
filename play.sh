#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and starts it in data/.
set -euo pipefail
cd "$(dirname "$0")"
# A build is of no use without a desktop to play on: that is said first.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "Valdrun needs a graphical desktop: no display was found (DISPLAY is not set)." >&2
  exit 1
fi
tools/deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DVALDRUN_TESTS=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target valdrun
cd data
exec ../build-play/valdrun
