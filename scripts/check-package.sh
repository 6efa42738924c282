#!/usr/bin/env bash
# Builds the Debian package from the release build, unpacks it into a scratch root and
# uses what it installed as a user would: both programs' --version, and man on both
# pages. lintian, where the distribution has it, must find no errors. Part of the
# test run (scripts/test.sh), after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -rf build/release/package
cpack --config build/release/CPackConfig.cmake -G DEB -B build/release/package >/dev/null
debs=(build/release/package/areaedit_*.deb)
((${#debs[@]} == 1)) || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
version=$(sed -n 's/^project(areaedit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "package check: $*" >&2; exit 1; }

[[ $(dpkg-deb -f "$deb" Package) == areaedit ]] || fail "wrong package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "wrong version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libtinfo6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ -n $(dpkg-deb -f "$deb" Description | sed -n 2p) ]] || fail "no long description"

root=$(mktemp -d "${TMPDIR:-/tmp}/areaedit-package.XXXXXX")
prefix=$(mktemp -d "${TMPDIR:-/tmp}/areaedit-install.XXXXXX")
trap 'rm -rf "$root" "$prefix"' EXIT
dpkg -x "$deb" "$root"
# The same files from the package and from cmake --install, under their prefix.
cmake --install build/release --prefix "$prefix" >/dev/null
for file in bin/areaedit bin/areactl \
  share/man/man1/areaedit.1.gz share/man/man1/areactl.1.gz \
  share/bash-completion/completions/areactl \
  share/doc/areaedit/README.md share/doc/areaedit/copyright \
  share/doc/areaedit/changelog.gz share/doc/areaedit/examples/vaskfile.dat \
  share/doc/areaedit/examples/vaskfile.json share/doc/areaedit/examples/vaskfile.svg; do
  [[ -f $root/usr/$file ]] || fail "the package lacks /usr/$file"
  [[ -f $prefix/$file ]] || fail "cmake --install left out $file"
done
[[ $(cd "$root/usr" && find . -type f | sort) == $(cd "$prefix" && find . -type f | sort) ]] ||
  fail "the package and cmake --install install different files"

[[ $("$root/usr/bin/areaedit" --version) == *"$version"* ]] || fail "areaedit --version"
[[ $("$root/usr/bin/areactl" --version) == *"$version"* ]] || fail "areactl --version"
for page in areaedit areactl; do
  shown=$(MANWIDTH=80 man -P cat -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
  grep -q "^NAME" <<<"$shown" || fail "man -l $page.1.gz shows no page: $shown"
  grep -q "EXIT STATUS" <<<"$shown" || fail "man -l $page.1.gz has no exit status"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb"
else
  echo "lintian is not installed; the package was not linted"
fi
echo "package $deb: installs and runs"
