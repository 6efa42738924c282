#!/usr/bin/env bash
# The bash completion of areactl, sourced into a plain bash: what it offers after
# each kind of word line, and that it offers what areactl's --help lists.
# Usage: completion_test.sh COMPLETION AREACTL
set -uo pipefail
export LC_ALL=C  # one sort order for the expected lists
source "$1"
areactl=$(realpath "$2")

folder=$(mktemp -d "${TMPDIR:-/tmp}/areactl-completion.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch a.dat a.bak b.json c.txt && mkdir sub

failures=0
# expect "WORDS..." "EXPECTED OFFERS, SORTED, SPACE-SEPARATED"; the last word is the
# one being completed ("" for a fresh word).
expect() {
    local line=$1 want=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _areactl
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' offered '$got', want '$want'"
        failures=$((failures + 1))
    fi
}

expect "areactl " "--help --version add check diff export find fix import init mv rename renumber rm tree"
expect "areactl re" "rename renumber"
expect "areactl export --" "--help --tree"
expect "areactl check --j" "--json"
expect "areactl rm --" "--dry-run --help --wait"
expect "areactl add Games/New --" "--directory --help --list --wait"
expect "areactl add Games/New --list " ""
expect "areactl check " "a.bak a.dat sub"
expect "areactl import " "a.dat b.json sub"
expect "areactl tree s" "sub"
# The same subcommands and options as the program itself has.
subcommands=$("$areactl" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && /^  [^ ]/ { print $1 }')
expect "areactl " "--help --version $(sort <<<"$subcommands" | paste -sd ' ')"
for subcommand in $subcommands; do
    options=$("$areactl" "$subcommand" --help | sed -n '/^Options:/,/^$/p' |
        grep -o -- '--[a-z][a-z-]*' | sort -u | paste -sd ' ')
    expect "areactl $subcommand --" "$options"
done

shopt -q extglob && { echo "FAIL: the completion left extglob on"; failures=$((failures + 1)); }

((failures == 0)) && echo "all completions as expected"
exit $((failures > 0))
