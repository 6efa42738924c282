#!/usr/bin/env bash
# The manual pages keep up with the programs: every long option that a program's
# --help names, every key that the editor's --help lists, every areactl
# subcommand and every exit code appears in its page.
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
subcommands=$(sed -n '/^Subcommands:/,/^$/p' <<<"$help" | awk 'NR > 1 && /^  [^ ]/ { print $1 }')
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

# Every exit code that a program's --help names (the number that starts each clause
# of its "Exit codes:" paragraph) has an entry in its page's EXIT STATUS list.
check_exit_codes() {
    local page=$1 help=$2 code
    local codes
    codes=$(sed -n '/^Exit codes:/,/^$/p' <<<"$help" | tr '\n' ' ' | sed 's/^Exit codes://' |
        tr ';,' '\n\n' | sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p')
    [[ -n $codes ]] || { echo "FAIL: no exit codes in the --help of $page"; failures=$((failures + 1)); }
    local listed
    listed=$(sed -n '/^\.Sh EXIT STATUS/,/^\.Sh /p' "$pages/$page" | grep '^\.It ')
    for code in $codes; do
        if ! grep -qE -- "^\.It (.*[^0-9])?$code([^0-9]|$)" <<<"$listed"; then
            echo "FAIL: $page has no EXIT STATUS entry for $code"
            failures=$((failures + 1))
        fi
    done
}
check_exit_codes areaedit.1 "$("$areaedit" --help)"
check_exit_codes areactl.1 "$("$areactl" --help)"

((failures == 0)) && echo "the pages cover every option, key, subcommand and exit code"
exit $((failures > 0))
