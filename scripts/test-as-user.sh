#!/usr/bin/env bash
# Run as root after scripts/test.sh: builds the dev preset again and runs every dev test
# as an ordinary user, so that what needs no root is seen to pass without it. The user
# (areaedit-ci, made here when missing) has subordinate ids of its own, so the tests
# that act as two users run as root of a user namespace, as they would for a
# contributor with such ids (tests/support/two_users.hpp). The user builds in a copy of
# the tree under /tmp, which it owns: the checkout itself may lie where it cannot
# reach, and stays root's.
set -euo pipefail
cd "$(dirname "$0")/.."

user=${AREAEDIT_TEST_USER:-areaedit-ci}
if [[ $(id -u) -ne 0 ]]; then
  echo "scripts/test-as-user.sh: not root; the tests ran as $(id -un) already" >&2
  exit 0
fi

if ! id -u "$user" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
# 65536 subordinate user and group ids, above every range given out so far.
if ! grep -q "^$user:" /etc/subuid 2>/dev/null || ! grep -q "^$user:" /etc/subgid 2>/dev/null; then
  start=$(cat /etc/subuid /etc/subgid 2>/dev/null |
    awk -F: 'BEGIN { top = 100000 } $3 > 0 && $2 + $3 > top { top = $2 + $3 } END { print top }')
  range="$start-$((start + 65535))"
  usermod --add-subuids "$range" --add-subgids "$range" "$user"
fi

copy=$(mktemp -d /tmp/areaedit-user-tests.XXXXXX)
trap 'rm -rf "$copy"' EXIT
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- -cf - | tar -xf - -C "$copy"
chown -R "$user:" "$copy"
chmod 0755 "$copy"

as_user=(runuser -u "$user" -- env -C "$copy" HOME="$copy")
"${as_user[@]}" cmake --preset dev >/dev/null
"${as_user[@]}" cmake --build --preset dev -j "$(nproc)" >/dev/null
echo "Running the dev tests as $user"
"${as_user[@]}" ctest --preset dev -j "$(nproc)"
