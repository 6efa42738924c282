#!/usr/bin/env bash
# Draws examples/vaskfile.svg, the README's picture of the editor on the example, with
# the editor's own --svg. With --check, changes nothing and fails when the picture is
# not what the editor draws today (the test run checks this).
# Usage: scripts/readme-picture.sh [--check] [AREAEDIT]   (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
areaedit=${1:-build/release/src/areaedit}
picture=examples/vaskfile.svg

drawn=$(mktemp "${TMPDIR:-/tmp}/areaedit-picture.XXXXXX")
trap 'rm -f "$drawn"' EXIT
"$areaedit" --svg examples/vaskfile.dat >"$drawn"

if $check; then
  if ! cmp -s "$drawn" "$picture"; then
    echo "$picture is not what the editor draws; run scripts/readme-picture.sh" >&2
    exit 1
  fi
  echo "$picture is up to date"
else
  cp "$drawn" "$picture"
  echo "wrote $picture"
fi
