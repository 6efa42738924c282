#!/usr/bin/env bash
# Installs what is missing, builds the release preset, copies the example structure
# into a scratch folder (so the example itself stays clean) and opens the editor there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target areaedit
scratch=$(mktemp -d "${TMPDIR:-/tmp}/areaedit-example.XXXXXX")
cp examples/vaskfile.dat "$scratch/"
echo "Editing a copy of the example in $scratch"
cd "$scratch"
exec "$OLDPWD/build/release/src/areaedit"
