#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs every benchmark, then
# the start-up probe of the real editor, and the instructions per key where valgrind is
# installed. Not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
for bench in build/release/bench/*_bench; do
  "$bench" --benchmark_min_time=0.2
done
build/release/bench/startup_probe build/release/src/areaedit 50
# Instructions per key, where callgrind is installed (package valgrind).
if command -v valgrind >/dev/null; then
  scripts/key-costs.sh build/release
fi
