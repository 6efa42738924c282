#!/usr/bin/env bash
# What a user reads fits a terminal of 80 columns: both manual pages as man lays them
# out at that width, examples included, and the --help of both programs and of every
# areactl subcommand.
# Usage: eighty_columns_test.sh AREAEDIT AREACTL PAGES_FOLDER
set -uo pipefail
areaedit=$1 areactl=$2 pages=$3
failures=0

# Lines of text (standard input) longer than 80 characters, with their source named.
check() {
    local source=$1 number=0 line
    while IFS= read -r line; do
        number=$((number + 1))
        if ((${#line} > 80)); then
            echo "FAIL: $source line $number is ${#line} columns: $line"
            failures=$((failures + 1))
        fi
    done
}

export LC_ALL=C.UTF-8  # ${#line} counts characters, not bytes
# A page laid out at a width of 80 and at one too wide to wrap anything: each example
# command ("$ ...") must come out whole at 80, not wrapped onto a second line.
render() { mandoc -T utf8 -O width="$2" "$pages/$1" | sed 's/.\x08//g'; }
for page in areaedit.1 areactl.1; do
    narrow=$(render "$page" 80)
    check "$page" <<<"$narrow"
    while IFS= read -r example; do
        if ! grep -qxF -- "$example" <<<"$narrow"; then
            echo "FAIL: $page wraps the example:$example"
            failures=$((failures + 1))
        fi
    done < <(render "$page" 1000 | grep -E '^ +\$ ')
done
check "areaedit --help" < <("$areaedit" --help)
check "areactl --help" < <("$areactl" --help)
subcommands=$("$areactl" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && /^  [a-z]/ { print $1 }')
[[ -n $subcommands ]] || { echo "FAIL: no subcommands in areactl --help"; exit 1; }
for subcommand in $subcommands; do
    check "areactl $subcommand --help" < <("$areactl" "$subcommand" --help)
done

((failures == 0)) && echo "every page and every help fits in 80 columns"
exit $((failures > 0))
