#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it under
# .clang-format, and lists the files; scripts/check-format.sh --fix formats them in
# place instead. Files the work tree holds but git ignores (build/) are left out.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
mode=${1:-check}

# From git where the tree is a clone (new files included, deleted ones not), else the
# source folders of an unpacked tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp' |
    while read -r file; do [[ -f $file ]] && printf '%s\n' "$file"; done)
else
  mapfile -t files < <(find src tools tests bench fuzz -name '*.cpp' -o -name '*.hpp' | sort)
fi

if [[ $mode == --fix ]]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi

# One run over every file; each difference is reported as "file:line:column: error".
status=0
report=$("$clang_format" --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if ((status != 0 && ${#unformatted[@]} == 0)); then
  printf '%s\n' "$report"
  echo "$clang_format failed"
  exit 1
fi
if ((${#unformatted[@]} > 0)); then
  echo "Not formatted as .clang-format says ($("$clang_format" --version)):"
  printf '  %s\n' "${unformatted[@]}"
  echo "scripts/check-format.sh --fix formats them."
  exit 1
fi
