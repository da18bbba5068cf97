#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite: once as built for
# players, a minute and a half of fuzzing the model readers and the network messages, then the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRUN_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== fuzzing the model readers and the network duel's messages"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALDRUN_FUZZ=ON \
  -DVALDRUN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_3ds fuzz_textmodel fuzz_netmessage
# New inputs go to a scratch folder, removed however the run ends; the committed seeds are
# only read. The reader's own messages are silenced (-close_fd_mask=2); a failure leaves its
# input in build-fuzz/.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for seeds in tests/fuzz/corpus-3ds tests/fuzz/corpus-textmodel tests/platform/lockstep/corpus-netmessage; do
  reader=${seeds##*corpus-}
  if ! build-fuzz/tests/fuzz/fuzz_$reader -max_total_time=30 -close_fd_mask=2 \
      -artifact_prefix=build-fuzz/ "$corpus" "$seeds" >build-fuzz/fuzz_$reader.log 2>&1; then
    tail -n 40 build-fuzz/fuzz_$reader.log
    echo "fuzz_$reader found a failure" >&2
    exit 1
  fi
  tail -n 1 build-fuzz/fuzz_$reader.log
  rm -rf "${corpus:?}"/*
done

echo "== sanitizer build and test"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVALDRUN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan -j"$jobs" --output-on-failure
