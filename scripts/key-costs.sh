#!/usr/bin/env bash
# Instructions per key on 1000-entry tables, counted by callgrind in the release build:
# from the key's arrival to the end of the frame it leads to. Not part of the test run.
#   scripts/key-costs.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target key_cost_probe >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/out" \
  "$build/bench/key_cost_probe" >"$work/bytes" 2>"$work/log"
# One dump per measured key, numbered in order, each summing its key's events; the
# probe printed each key's frame size and the cells it changed in the same order.
n=0
for dump in $(ls -v "$work"/out.*); do
  n=$((n + 1))
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  instructions=$(sed -n 's/^summary: //p' "$dump")
  line=$(grep ' cells$' "$work/bytes" | sed -n "${n}p")
  bytes=$(awk '{print $(NF-3)}' <<<"$line")
  cells=$(awk '{print $(NF-1)}' <<<"$line")
  printf '%-40s %11s instructions %6s bytes %5s cells\n' "$name" "$instructions" "$bytes" "$cells"
done
