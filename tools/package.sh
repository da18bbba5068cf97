#!/usr/bin/env bash
# Builds the Debian package of Valdrun from this tree, in one command:
#   tools/package.sh      gives build-deb/valdrun_VERSION_ARCH.deb
# A Release build for /usr with Debian's usual hardening flags, packaged by CPack (see
# cmake/package.cmake); the package's dependencies are computed from the programs it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh package

# CMake reads CFLAGS, CXXFLAGS and LDFLAGS when a build folder is first made, but not the
# preprocessor's CPPFLAGS, which carry the fortified C library calls.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
rm -rf build-deb
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DVALDRUN_TESTS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/valdrun_*.deb
