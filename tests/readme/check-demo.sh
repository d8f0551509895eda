#!/bin/sh
# Runs examples/run-demo as "make demo" does and compares its output, byte
# for byte apart from the elapsed seconds, with the expected output; the
# demo must leave neither its temporary copy nor a tags file behind.
#
#   check-demo.sh ROOT TOOL EXPECTED

set -u
root=$1
tool=$2
expected=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/demo-check.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"

mask() {
    sed 's/in [0-9][0-9]*\.[0-9][0-9] Seconds/in X.XX Seconds/' "$1"
}

failed=0
(cd "$root" && TMPDIR=$work/tmp sh examples/run-demo "$tool") </dev/null >"$work/out" 2>&1
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: run-demo ended with status $status"
    failed=1
fi
mask "$work/out" >"$work/actual"
mask "$expected" >"$work/expected"
if ! cmp -s "$work/expected" "$work/actual"; then
    echo "FAIL: the demo's output differs (CR shown as <CR>; --- expected, +++ actual):"
    sed 's/\r/<CR>\n/g' "$work/expected" >"$work/expected.lines"
    sed 's/\r/<CR>\n/g' "$work/actual" >"$work/actual.lines"
    diff -u "$work/expected.lines" "$work/actual.lines"
    failed=1
fi
if [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAIL: the demo left its temporary files: $(ls -A "$work/tmp")"
    failed=1
fi
for name in tags 'tags.$$$'; do
    if [ -e "$root/examples/stockroom/$name" ]; then
        echo "FAIL: the demo wrote $name into the sample project itself"
        failed=1
    fi
done

# Without a usable tool the demo says so and fails, rather than printing
# an empty result.
(cd "$root" && TMPDIR=$work/tmp sh examples/run-demo "$work/no-such-tool") </dev/null >"$work/missing" 2>&1
status=$?
if [ $status -eq 0 ] || ! grep -q 'no program at' "$work/missing"; then
    echo "FAIL: run-demo with a missing tool ended with status $status:"
    cat "$work/missing"
    failed=1
fi

[ $failed -eq 0 ] && echo "the demo printed the expected output and cleaned up"
exit $failed
