#!/usr/bin/env bash
# The manual pages keep up with the programs: every long option that a program's
# --help names, and every areactl subcommand, appears in its page.
# Usage: man_coverage_test.sh AREACTL PAGES_FOLDER
set -uo pipefail
areactl=$1 pages=$2
failures=0

# The options of a page as mdoc writes them: "Fl \-name".
page_has_option() { grep -q -- "Fl \\\\-${2#--}\\b" "$pages/$1"; }

help=$("$areactl" --help) || { echo "FAIL: areactl --help"; exit 1; }
subcommands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | awk 'NR > 1 && NF { print $1 }')
[[ -n $subcommands ]] || { echo "FAIL: no subcommands in areactl --help"; exit 1; }
for subcommand in $subcommands; do
    if ! grep -q "^\.It Cm $subcommand\\b" "$pages/areactl.1"; then
        echo "FAIL: areactl.1 does not describe '$subcommand'"
        failures=$((failures + 1))
    fi
    for option in $("$areactl" "$subcommand" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        if ! page_has_option areactl.1 "$option"; then
            echo "FAIL: areactl.1 lacks $subcommand $option"
            failures=$((failures + 1))
        fi
    done
done

((failures == 0)) && echo "the pages cover every option and subcommand"
exit $((failures > 0))
