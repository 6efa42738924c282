#!/usr/bin/env bash
# Installs, by Debian package name, what the machine lacks. With "run", only what
# building and running the two programs need (scripts/run-example.sh); without it,
# also what the tests, the benchmarks, the fuzzers and the package check need
# (scripts/test.sh, scripts/bench.sh). As root it calls apt-get; otherwise sudo apt-get.
set -euo pipefail

run_packages=(
  cmake g++ make pkg-config
  libncurses-dev
  libcli11-dev nlohmann-json3-dev zlib1g-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev libpng-dev librsvg2-bin fonts-dejavu-core
  clang libclang-rt-dev clang-format
  uidmap bindfs strace
  mandoc man-db dpkg-dev debhelper lintian libxml2-utils
)

packages=("${run_packages[@]}")
case ${1:-all} in
  run) ;;
  all) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run]" >&2
    exit 64
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  apt_get=(apt-get)
else
  apt_get=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq || true
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
