#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is formatted as .clang-format
# says (scripts/check-format.sh), builds with the dev preset (debug, warnings as errors,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test, builds the
# release preset and runs each benchmark once, briefly, then runs each
# libFuzzer target for a bounded time under the sanitizers, and last checks the Debian
# package.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-format.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
ctest --preset dev -j "$(nproc)"

# --- Benchmarks: the release preset builds them, so that their code and the
# release-only warnings are compiled on every change, and each runs once, briefly, to
# show it still runs. The figures themselves come from scripts/bench.sh. ---
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
for bench in build/release/bench/*_bench; do
  if ! output=$("$bench" --benchmark_min_time=0.001 2>&1); then
    printf '%s\n' "$output"
    echo "$bench failed"
    exit 1
  fi
done
# The per-key probe, outside callgrind: it only encodes its session.
if ! output=$(build/release/bench/key_cost_probe 2>&1); then
  printf '%s\n' "$output"
  echo "key_cost_probe failed"
  exit 1
fi

fuzz_seconds=${AREAEDIT_FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
for fuzzer in build/fuzz/fuzz/*_fuzz; do
  [[ -x $fuzzer ]] || continue
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [[ -d fuzz/seeds/$name ]] && seeds=("fuzz/seeds/$name")
  echo "Fuzzing $name for ${fuzz_seconds}s"
  "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
done

# --- Packaging: the Debian package built from the release build, unpacked into a
# scratch root and used there, and linted (scripts/check-package.sh). ---
scripts/check-package.sh
