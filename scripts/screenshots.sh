#!/usr/bin/env bash
# Pictures of the editor as xterm shows it in each colour mode, for anyone to look at:
# starts a virtual X display, runs the editor on a copy of examples/vaskfile.dat in an
# xterm for each mode, and saves a PNG of each window. Needs Xvfb, xterm and ImageMagick
# (Debian: xvfb xterm imagemagick, fonts-dejavu-core for the font most desktops use,
# and ncurses-term for the 16-colour xterm's description). Not part of the test run.
#
#   scripts/screenshots.sh [OUTPUT-FOLDER]     (default build/screenshots)
#
# AREAEDIT_BINARY names the editor to run (default: the release build's, as
# scripts/run-example.sh leaves it, else the dev build's).
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build/screenshots}
if [[ -n ${AREAEDIT_BINARY:-} ]]; then
  binary=$AREAEDIT_BINARY
else
  binary=""
  for candidate in build/release/src/areaedit build/dev/src/areaedit; do
    [[ -x $candidate ]] && { binary=$candidate; break; }
  done
  if [[ -z $binary ]]; then
    echo "screenshots: no editor built; build the release preset first:" >&2
    echo "  cmake --preset release && cmake --build --preset release" >&2
    echo "(or name one with AREAEDIT_BINARY=...)" >&2
    exit 1
  fi
fi
for tool in Xvfb xterm import; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshots: $tool is not installed" >&2
    exit 1
  fi
done
if [[ ! -x $binary ]]; then
  echo "screenshots: no editor at $binary (AREAEDIT_BINARY); build it first" >&2
  exit 1
fi
binary=$(realpath "$binary")
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/areaedit-screenshots.XXXXXX")
display=":$((70 + RANDOM % 100))"
xvfb=""
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

# name, TERM, COLORTERM, and whether the terminal shows bold text in a brighter colour
modes=(
  "24-bit xterm-256color truecolor true"
  "256-colours xterm-256color - true"
  "16-colours xterm-16color - true"
  "8-colours xterm - false"
  "8-colours-bold-bright xterm - true"
)
for mode in "${modes[@]}"; do
  read -r name term colorterm boldbright <<<"$mode"
  [[ $colorterm == - ]] && colorterm=""
  if ! infocmp "$term" >/dev/null 2>&1; then
    echo "screenshots: no terminfo description of $term; $name left out" >&2
    continue
  fi
  mkdir -p "$work/$name"
  cp examples/vaskfile.dat "$work/$name/"
  DISPLAY=$display xterm -geometry 80x25+0+0 -fa "DejaVu Sans Mono" -fs 12 -title "areaedit-$name" \
    -xrm "XTerm*boldColors: $boldbright" -tn "$term" \
    -e env COLORTERM="$colorterm" LANG=C.UTF-8 sh -c "cd '$work/$name' && exec '$binary'" &
  terminal=$!
  sleep 2
  import -display "$display" -window "areaedit-$name" "$out/$name.png"
  kill "$terminal" 2>/dev/null || true
  wait "$terminal" 2>/dev/null || true
  echo "$out/$name.png"
done

# The README's picture as two renderers draw it, beside the terminals' pictures (the
# test run compares both with the console cell by cell, where they are installed).
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -f png -o "$out/readme-picture-rsvg.png" examples/vaskfile.svg
  echo "$out/readme-picture-rsvg.png"
fi
chromium=$(command -v chromium || command -v chromium-browser || true)
if [[ -n $chromium ]]; then
  sandbox=()
  [[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
  "$chromium" --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/chromium" "${sandbox[@]}" --hide-scrollbars \
    --force-device-scale-factor=1 --window-size=800,500 \
    --screenshot="$(realpath "$out")/readme-picture-chromium.png" \
    "file://$(realpath examples/vaskfile.svg)" >/dev/null 2>&1
  echo "$out/readme-picture-chromium.png"
fi
