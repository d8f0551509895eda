#!/bin/sh
# Runs the command blocks of a README and compares what each one prints
# with the output block that the README shows after it.
#
#   check-readme.sh [--show] MODE README TOOL ROOT
#
# A command block is a ```sh fence on the line right after
#     <!-- readme-test: KIND -->
# where KIND is "repo" or "sample", the latter optionally followed by
# "fresh".  Its expected output, when the README shows it, is the ```text
# fence on the line right after a line <!-- readme-output -->, which may be
# separated from the command block by blank lines only.  A ```sh block
# without the marker is an error, so that no command escapes the check.
#
# MODE chooses the blocks that run, in README order:
#   sample  the "sample" blocks, in one copy of ROOT/examples/stockroom (a
#           new copy for the first block and for each "fresh" one), with
#           TOOL on PATH as bramblex (and $BRAMBLEX_LSP, when set, as
#           bramblex-lsp);
#   repo    the "repo" blocks, in one copy of the repository at ROOT
#           without its build directories.
# Each block runs with "sh -e", standard input from /dev/null, HOME set to
# an empty directory and BRAMBLEX unset (the sample blocks also with
# LC_ALL=C); it must end with status 0.
#
# Output is compared as a terminal shows it: a carriage return goes back to
# the start of the line, blanks at the end of a line do not count, and the
# seconds of the summary are masked.  --show prints each block's output in
# that form instead of comparing it.
#
# Exit status: 0 all blocks ran and matched; 1 a block failed or printed
# something else; 2 bad usage or a malformed README, or the repo blocks
# asked for inside a "make test" that a repo block started.

set -u

show=no
if [ "${1:-}" = --show ]; then
    show=yes
    shift
fi
if [ $# -ne 4 ]; then
    echo "usage: check-readme.sh [--show] sample|repo README TOOL ROOT" >&2
    exit 2
fi
mode=$1
readme=$2
tool=$3
root=$4
case $mode in
    sample | repo) ;;
    *) echo "check-readme: unknown mode $mode" >&2; exit 2 ;;
esac

# The README's own "make test" runs this test suite again, without this
# test; the repo blocks would start that run once more, without end.
if [ "$mode" = repo ] && [ -n "${BRAMBLEX_README_NESTED:-}" ]; then
    echo "check-readme: the repo blocks cannot run inside the README's own make test" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/readme-check.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
mkdir "$work/blocks" "$work/home" "$work/bin"

# Splits the README into numbered files: NNN.kind, NNN.line, NNN.cmd and,
# where an output block follows, NNN.out.
awk -v dir="$work/blocks" '
function fail(msg) {
    printf "%s:%d: %s\n", FILENAME, FNR, msg > "/dev/stderr"
    bad = 1
}
BEGIN { state = "text"; n = 0; bad = 0; after_cmd = 0 }
{ line = $0; sub(/\r$/, "", line) }
state == "in_cmd" || state == "in_out" {
    if (line ~ /^```[ \t]*$/) {
        close(file)
        after_cmd = (state == "in_cmd")
        state = "text"
    } else {
        print line > file
    }
    next
}
state == "other" {
    if (line ~ /^```/) state = "text"
    next
}
state == "want_cmd" || state == "want_out" {
    if (state == "want_cmd" && line != "```sh") {
        fail("a readme-test marker must be followed by a ```sh block")
        state = "text"
        next
    }
    if (state == "want_out" && line != "```text") {
        fail("a readme-output marker must be followed by a ```text block")
        state = "text"
        next
    }
    if (state == "want_cmd") {
        n++
        id = sprintf("%s/%03d", dir, n)
        print kind > (id ".kind"); close(id ".kind")
        print FNR + 1 > (id ".line"); close(id ".line")
        file = id ".cmd"
        state = "in_cmd"
    } else {
        file = id ".out"
        state = "in_out"
    }
    printf "" > file
    next
}
line ~ /^<!-- readme-test:/ {
    kind = line
    sub(/^<!-- readme-test:[ \t]*/, "", kind)
    sub(/[ \t]*-->[ \t]*$/, "", kind)
    if (kind != "repo" && kind != "sample" && kind != "sample fresh")
        fail("unknown block kind \"" kind "\"")
    state = "want_cmd"
    next
}
line ~ /^<!-- readme-output -->[ \t]*$/ {
    if (!after_cmd) fail("a readme-output marker must follow a command block")
    after_cmd = 0
    state = "want_out"
    next
}
line ~ /^```/ {
    info = line
    sub(/^```[ \t]*/, "", info)
    if (info ~ /^(sh|shell|bash|console|zsh)([ \t]|$)/)
        fail("a command block needs a readme-test marker")
    after_cmd = 0
    state = "other"
    next
}
line !~ /^[ \t]*$/ { after_cmd = 0 }
END {
    if (state != "text") fail("the README ends inside a block")
    exit bad
}
' "$readme" || exit 2

# A terminal's view of the output: each carriage return starts the line
# over, and what follows writes over what was there.
render() {
    awk '{
        n = split($0, part, "\r")
        shown = ""
        for (i = 1; i <= n; i++) {
            if (length(part[i]) >= length(shown)) shown = part[i]
            else shown = part[i] substr(shown, length(part[i]) + 1)
        }
        gsub(/in [0-9]+\.[0-9][0-9] Seconds/, "in X.XX Seconds", shown)
        sub(/ +$/, "", shown)
        print shown
    }' "$1"
}

fresh_copy() {
    place=$work/run.$1
    mkdir "$place" || exit 2
    if [ "$mode" = sample ]; then
        cp -R "$root/examples/stockroom/." "$place/" || exit 2
    else
        (cd "$root" && tar --exclude=./.git --exclude='./build*' --exclude=./fuzz-out -cf - .) |
            (cd "$place" && tar -xf -) || exit 2
    fi
}

case $tool in
    /*) ;;
    *) tool=$(pwd)/$tool ;;
esac
ln -s "$tool" "$work/bin/bramblex" || exit 2
# The language server, when the environment names it, is on PATH too.
if [ -n "${BRAMBLEX_LSP:-}" ]; then
    ln -s "$BRAMBLEX_LSP" "$work/bin/bramblex-lsp" || exit 2
fi

unset BRAMBLEX MAKEFLAGS MAKELEVEL MFLAGS MAKEOVERRIDES
HOME=$work/home
export HOME
if [ "$mode" = sample ]; then
    # ls and sort list names in the same order everywhere.
    LC_ALL=C
    PATH=$work/bin:$PATH
    export LC_ALL PATH
else
    BRAMBLEX_README_NESTED=1
    export BRAMBLEX_README_NESTED
fi

ran=0
failed=0
place=
for kind_file in "$work"/blocks/*.kind; do
    [ -e "$kind_file" ] || break
    id=${kind_file%.kind}
    kind=$(cat "$kind_file")
    line=$(cat "$id.line")
    case $kind in
        "$mode") ;;
        "$mode fresh") place= ;;
        *) continue ;;
    esac
    [ -n "$place" ] || fresh_copy "${id##*/}"
    ran=$((ran + 1))

    # Descriptors left open by whoever started the test are closed, so that
    # the commands see only the standard streams.
    (cd "$place" && exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && sh -e "$id.cmd") \
        </dev/null >"$id.actual" 2>&1
    status=$?
    render "$id.actual" >"$id.shown"

    if [ "$show" = yes ]; then
        echo "=== $readme:$line ($kind), exit status $status"
        cat "$id.shown"
        continue
    fi
    if [ $status -ne 0 ]; then
        echo "FAIL $readme:$line: the block ended with status $status; its output:"
        cat "$id.shown"
        failed=$((failed + 1))
        continue
    fi
    if [ -f "$id.out" ]; then
        render "$id.out" >"$id.expected"
        if ! diff -u "$id.expected" "$id.shown" >"$id.diff"; then
            echo "FAIL $readme:$line: the output differs from the README (--- README, +++ actual):"
            cat "$id.diff"
            failed=$((failed + 1))
            continue
        fi
    fi
    echo "ok   $readme:$line"
done

if [ $ran -eq 0 ]; then
    echo "check-readme: $readme has no $mode blocks" >&2
    exit 2
fi
if [ $failed -ne 0 ]; then
    echo "$failed of $ran $mode blocks failed"
    exit 1
fi
echo "all $ran $mode blocks ran as the README shows"
exit 0
