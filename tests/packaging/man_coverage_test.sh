#!/usr/bin/env bash
# The manual pages keep up with the programs: every long option that a program's
# --help names, every key that the editor's --help lists, and every areactl
# subcommand, appears in its page.
# Usage: man_coverage_test.sh AREAEDIT AREACTL PAGES_FOLDER
set -uo pipefail
areaedit=$1 areactl=$2 pages=$3
failures=0

# The options of a page as mdoc writes them, "Fl \-read\-only", read without the
# backslashes. (No pipe into grep -q: its early exit would fail the pipeline.)
page_has_option() { grep -qE -- "Fl -${2#--}([^a-z-]|$)" <<<"$(tr -d '\\' <"$pages/$1")"; }

help=$("$areaedit" --help) || { echo "FAIL: areaedit --help"; exit 1; }
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    if ! page_has_option areaedit.1 "$option"; then
        echo "FAIL: areaedit.1 lacks $option"
        failures=$((failures + 1))
    fi
done
# The key column of the "Keys:" table: "  Up, Down, PgUp, PgDn  move the highlight".
keys=$(sed -n '/^Keys:/,/^[^ ]/p' <<<"$help" | grep '^  ' | awk -F '  +' '{ print $2 }' |
    tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep .)
[[ -n $keys ]] || { echo "FAIL: no keys in areaedit --help"; exit 1; }
plain_page=$(tr -d '\\' <"$pages/areaedit.1")
while read -r key; do
    if ! grep -qF -- "Sy $key" <<<"$plain_page"; then
        echo "FAIL: areaedit.1 does not name the key '$key'"
        failures=$((failures + 1))
    fi
done <<<"$keys"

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
