#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Valdrun needs, only those that are missing.
#   tools/deps.sh play      what building and running the game takes
#   tools/deps.sh package   that, plus what building the Debian package takes (debian/control)
#   tools/deps.sh web       what building the game's page for a browser takes (tools/web.sh)
#   tools/deps.sh test      all of these, plus the test, fuzzing and art tools and a browser
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  libgl-dev libglu1-mesa-dev libegl-dev libx11-dev libenet-dev libsodium-dev libgl1-mesa-dri libglx-mesa0 libegl1 libegl-mesa0
  libpng-dev
)
package_packages=(dpkg-dev debhelper)
web_packages=(cmake make python3 python3-aiohttp emscripten libstb-dev)
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick openbox fluxbox icewm i3-wm wmctrl bc gdb
  clang libclang-rt-14-dev
  lib3ds-dev libassimp-dev
  python3 python3-pil fonts-dejavu-core fonts-dejavu-extra python3-numpy vorbis-tools
  lintian appstream desktop-file-utils man-db groff-base
  chromium
  # the network duel's page test makes a network of its own
  iproute2
  # what the classic SDL 1.2 (libsdl1.2debian) links, which the window manager test unpacks
  # beside sdl12-compat, as the two cannot be installed together
  libasound2 libcaca0 libpulse0 libx11-6 libxext6
)

case "${1:-play}" in
  web) wanted=("${web_packages[@]}") ;;
  package) wanted=("${play_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${play_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) wanted=("${play_packages[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
