#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs every benchmark, then
# the start-up probe of the real editor, a typed-ahead burst, the held key on a slow
# link, and the instructions per key where valgrind is installed. Not part of the test
# run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
for bench in build/release/bench/*_bench; do
  "$bench" --benchmark_min_time=0.2
done
build/release/bench/startup_probe build/release/src/areaedit 50
# A 1 MB burst of Down typed ahead: time until the editor has taken it all.
build/release/bench/paste_probe build/release/src/areaedit 5
# A held key on a throttled terminal: time to the last screen, bytes sent.
for rate in 9600 56000; do
  build/release/bench/slow_link_probe build/release/src/areaedit "$rate"
done
# Instructions per key, where callgrind is installed (package valgrind).
if command -v valgrind >/dev/null; then
  scripts/key-costs.sh build/release
fi
