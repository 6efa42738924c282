#!/usr/bin/env bash
# Builds the Debian package as Debian builds it (dpkg-buildpackage -us -uc -b, with dh
# and the hardening flags of dpkg-buildflags) from a copy of the source tree under
# build/deb, so that the tree itself stays clean, then checks it: its fields, the same
# files as cmake --install, the hardening in both programs, the package's own test
# (debian/tests) run against it unpacked into a scratch root, and lintian at --pedantic
# with nothing left over but the tags explained in debian/*.lintian-overrides. Part of
# the test run (scripts/test.sh), after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^project(areaedit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build/deb
source=$out/areaedit-$version
rm -rf "$out"
mkdir -p "$source"
tar --exclude=./build --exclude=./scratch --exclude=./.git -cf - . | tar -C "$source" -xf -
(cd "$source" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
  >"$out/build.log" 2>&1 || { tail -n 40 "$out/build.log"; fail "dpkg-buildpackage failed"; }
deb=$out/areaedit_${version}_$(dpkg --print-architecture).deb
changes=${deb%.deb}.changes
[[ -f $deb && -f $changes ]] || fail "dpkg-buildpackage left no $deb"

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
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
cmake --install build/release --prefix "$prefix" >/dev/null
for file in bin/areaedit bin/areactl \
  share/man/man1/areaedit.1.gz share/man/man1/areactl.1.gz \
  share/bash-completion/completions/areactl share/bash-completion/completions/areaedit \
  share/doc/areaedit/README.md.gz share/doc/areaedit/copyright \
  share/doc/areaedit/changelog.gz share/doc/areaedit/examples/vaskfile.dat \
  share/doc/areaedit/examples/vaskfile.json share/doc/areaedit/examples/vaskfile.svg; do
  [[ -f $root/usr/$file ]] || fail "the package lacks /usr/$file"
  [[ -f $prefix/$file ]] || fail "cmake --install left out $file"
done
[[ $(cd "$root/usr" && find . -type f | sort) == $(cd "$prefix" && find . -type f | sort) ]] ||
  fail "the package and cmake --install install different files"
cmp -s "$root/usr/share/doc/areaedit/copyright" debian/copyright || fail "copyright is not debian/copyright"

# The hardening that dpkg-buildflags asked for, as the linked programs show it: a
# position-independent executable, relocations read-only and bound at start-up, the
# stack protector and the checked (_chk) forms of the C library's functions.
for program in areaedit areactl; do
  binary=$root/usr/bin/$program
  readelf -h "$binary" | grep -q 'Type: *DYN' || fail "$program is not position-independent"
  readelf -l "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
  readelf -d "$binary" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$program is not bound now"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
  grep -Eq '__[a-z_]+_chk' <<<"$symbols" || fail "$program calls no fortified function"
done

for page in areaedit areactl; do
  shown=$(MANWIDTH=80 man -P cat -l "$root/usr/share/man/man1/$page.1.gz" 2>&1)
  grep -q "^NAME" <<<"$shown" || fail "man -l $page.1.gz shows no page: $shown"
  grep -q "EXIT STATUS" <<<"$shown" || fail "man -l $page.1.gz has no exit status"
done

# The package's own test, as autopkgtest runs it, on the programs it installs.
AREAEDIT_BINDIR=$root/usr/bin AREAEDIT_EXAMPLES=$root/usr/share/doc/areaedit/examples \
  AUTOPKGTEST_TMP=$(mktemp -d "$root/test.XXXXXX") debian/tests/installed-programs >/dev/null ||
  fail "debian/tests/installed-programs failed"

if command -v lintian >/dev/null; then
  lintian --pedantic --fail-on error,warning,info,pedantic --tag-display-limit 0 "$changes"
else
  echo "lintian is not installed; the package was not linted"
fi
echo "package $deb: built by dpkg-buildpackage, installs and runs"
