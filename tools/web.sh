#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a page for a browser, built with Debian's emscripten into build-web/.
#   tools/web.sh                builds build-web/page/, the folder to put on a web server
#                               (tools/web/page.py says what it holds)
#   tools/web.sh serve [PORT [OPTION...]]
#                               builds, then serves build-web/page/ on 127.0.0.1:PORT (8000)
#                               with tools/web/serve.py, for a player on this machine, and
#                               the rooms of its network duels; the options are serve.py's
#                               (--bind ADDRESS, --ice-server stun:HOST:PORT,
#                               --trusted-proxy ADDRESS); it runs on Debian's python3 and its
#                               python3-aiohttp
#   tools/web.sh into DIR       builds the same page in DIR/page/ instead (the tests' and
#                               benchmarks')
set -euo pipefail
out=build-web
if [ "${1:-}" = into ]; then
  out=$(realpath -m "$2")
fi
cd "$(dirname "$0")/.."
tools/deps.sh web
# emcc runs its JavaScript tools with the node on PATH, which finds Debian's node modules
# (acorn among them) in /usr/share/nodejs only when it is Debian's own node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=MinSizeRel -DVALDRUN_TESTS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)"
if [ "${1:-}" = serve ]; then
  port=${2:-8000}
  exec /usr/bin/python3 tools/web/serve.py "$out/page" --port "$port" "${@:3}"
fi
