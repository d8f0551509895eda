#!/bin/sh
# Runs the README checker over small READMEs that each hold one fault (or
# none) and checks that it fails, or passes, as the first line of each
# expects:  <!-- expect: STATUS TEXT -->, where TEXT must be in its output.
#
#   check-fixtures.sh CHECKER FIXTURES TOOL ROOT

set -u
checker=$1
fixtures=$2
tool=$3
root=$4

out=$(mktemp "${TMPDIR:-/tmp}/readme-fixture.XXXXXX") || exit 2
trap 'rm -f "$out"' EXIT

total=0
failed=0
for fixture in "$fixtures"/*.md; do
    total=$((total + 1))
    expect=$(sed -n '1s/^<!-- expect: \(.*\) -->$/\1/p' "$fixture")
    want_status=${expect%% *}
    want_text=${expect#* }
    if [ -z "$expect" ]; then
        echo "FAIL $fixture: its first line holds no expectation"
        failed=$((failed + 1))
        continue
    fi
    sh "$checker" sample "$fixture" "$tool" "$root" </dev/null >"$out" 2>&1
    status=$?
    if [ "$status" != "$want_status" ] || ! grep -qF -- "$want_text" "$out"; then
        echo "FAIL $fixture: expected status $want_status and \"$want_text\", got status $status:"
        sed 's/^/    /' "$out"
        failed=$((failed + 1))
    else
        echo "ok   $fixture"
    fi
done

if [ $total -eq 0 ]; then
    echo "no fixtures in $fixtures"
    exit 1
fi
echo "$((total - failed)) of $total fixtures behaved as expected"
[ $failed -eq 0 ]
