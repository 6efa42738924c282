#!/usr/bin/env bash
# Installs only what building and running need, builds both programs with the release
# preset (without the benchmarks, which need more), copies the example structure into
# a scratch folder (so the example itself stays clean) and opens the editor there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset release -DAREAEDIT_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target areaedit areactl
scratch=$(mktemp -d "${TMPDIR:-/tmp}/areaedit-example.XXXXXX")
cp examples/vaskfile.dat "$scratch/"
echo "Editing a copy of the example in $scratch"
echo "Built build/release/src/areaedit and build/release/tools/areactl/areactl"
cd "$scratch"
exec "$OLDPWD/build/release/src/areaedit"
