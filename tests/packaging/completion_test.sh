#!/usr/bin/env bash
# The bash completion of areactl, sourced into a plain bash: what it offers after
# each kind of word line, and that it offers what areactl's --help lists.
# Usage: completion_test.sh COMPLETION AREACTL EXAMPLE
set -uo pipefail
export LC_ALL=C  # one sort order for the expected lists
completions=$(dirname "$(realpath "$1")")
source "$1"
areactl=$(realpath "$2")
example=$(realpath "$3")

folder=$(mktemp -d "${TMPDIR:-/tmp}/areactl-completion.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch a.dat a.bak b.json c.txt && mkdir sub

failures=0
# expect "WORDS..." "EXPECTED OFFERS, SORTED, SPACE-SEPARATED"; the last word is the
# one being completed ("" for a fresh word).
# A third argument puts the cursor on that word instead (0 is "areactl").
expect() {
    local line=$1 want=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=${3:-$((${#COMP_WORDS[@]} - 1))}
    COMPREPLY=()
    _areactl
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' offered '$got', want '$want'"
        failures=$((failures + 1))
    fi
}

expect "areactl " "--help --version add check diff export find fix history import init log mv rename renumber restore rm tree"
expect "areactl re" "rename renumber restore"
expect "areactl export --" "--help --tree"
expect "areactl check --j" "--json"
expect "areactl rm --" "--dry-run --help --wait"
expect "areactl add Games/New --" "--directory --help --list --wait"
expect "areactl add Games/New --list " ""
expect "areactl check " "a.bak a.dat sub"
expect "areactl import " "a.dat b.json sub"
expect "areactl tree s" "sub"
# Tree paths, asked of areactl itself: from vaskfile.dat here, or from the FILE on the
# line; directories only for mv's DIRECTORY; nothing for a NAME or a number.
PATH=$(dirname "$areactl"):$PATH
cp "$example" vaskfile.dat
cp "$example" sub/board.dat
"$areactl" rename Games/Arcade 'Arcade games' sub/board.dat >/dev/null
expect "areactl add Ga" "Games Games/Adventure Games/Arcade Games/Strategy"
expect "areactl rm Games/S" "Games/Strategy"
expect "areactl rename Games/Ar" "Games/Arcade"
expect "areactl rename Games/Ar x sub/board.dat" "Games/Arcade\\ games" 2
expect "areactl mv Games/Arcade Ut" "Utilities Utilities/Communications"
expect "areactl mv Games/Arcade " "/ Games Programming Utilities Utilities/Communications"
expect "areactl renumber Programming/C" "Programming/C\\ and\\ C++"
expect "areactl rename Games/Arcade " ""
expect "areactl renumber Games/Arcade " ""
expect "areactl add Games/New --list 3 " "a.bak a.dat sub vaskfile.dat"
expect "areactl add Nowhere/X nothing.dat" ""
# The same subcommands and options as the program itself has.
subcommands=$("$areactl" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && /^  [^ ]/ { print $1 }')
expect "areactl " "--help --version $(sort <<<"$subcommands" | paste -sd ' ')"
for subcommand in $subcommands; do
    options=$("$areactl" "$subcommand" --help | sed -n '/^Options:/,/^$/p' |
        grep -o -- '--[a-z][a-z-]*' | sort -u | paste -sd ' ')
    expect "areactl $subcommand --" "$options"
done

# areaedit: its options, PATH as any file or folder, and after --directory the
# directories of the file PATH names, asked of areactl through its completion.
source "$completions/areaedit.bash-completion"
expect_areaedit() {
    local line=$1 want=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _areaedit
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' offered '$got', want '$want'"
        failures=$((failures + 1))
    fi
}
expect_areaedit "areaedit --" "--directory --help --read-only --svg --version"
expect_areaedit "areaedit s" "sub"
expect_areaedit "areaedit --svg --directory Ut" "Utilities Utilities/Communications"
expect_areaedit "areaedit --svg sub/board.dat --directory G" "Games"
expect_areaedit "areaedit --svg sub --directory P" ""

shopt -q extglob && { echo "FAIL: the completion left extglob on"; failures=$((failures + 1)); }

((failures == 0)) && echo "all completions as expected"
exit $((failures > 0))
