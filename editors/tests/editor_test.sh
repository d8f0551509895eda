#!/bin/sh
# Runs one editor test headless in a fresh temporary directory.
#   editor_test.sh vim|nvim jump TOOL    tags for the sample project made by
#                                        TOOL, then the tag jumps of
#                                        jump_cases.txt
#   editor_test.sh vim|nvim pattern      the searches of pattern_cases.txt
#   editor_test.sh vim|nvim startup TOOL tags made by TOOL, then the editor
#                                        started with -t NAME for each case
#                                        of startup_cases.txt
# Vim must be a build with +eval (vim or vim-nox, not vim-tiny); a missing
# editor fails the test (tools/install-deps installs both).
set -u

here=$(cd "$(dirname "$0")" && pwd)
editor=$1
kind=$2
tool=${3:-}

case $editor in
vim)
    if ! command -v vim >/dev/null 2>&1; then
        echo "vim is not installed (install vim-nox)"
        exit 1
    fi
    if ! vim --version 2>/dev/null | grep -q '+eval'; then
        echo "this vim has no +eval (install vim-nox)"
        exit 1
    fi
    set -- vim -N -u NONE -i NONE -n -es
    startup="vim -N -u NORC -i NONE -n -es"
    ;;
nvim)
    if ! command -v nvim >/dev/null 2>&1; then
        echo "nvim is not installed (install neovim)"
        exit 1
    fi
    set -- nvim --headless -u NONE -i NONE -n
    startup="nvim --headless -u NORC -i NONE -n"
    ;;
*)
    echo "unknown editor: $editor"
    exit 2
    ;;
esac

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

if [ "$kind" = jump ] || [ "$kind" = startup ]; then
    cp -R "$here/sample" "$work/project"
    # The xBase and assembler sources get DOS line ends; the others keep
    # Unix ones, so that both kinds of source are looked up.
    for file in main.prg boot.asm; do
        sed 's/$/\r/' "$here/sample/$file" >"$work/project/$file"
    done
    # The project's directory and its lib directory each get a tags file.
    for dir in "$work/project" "$work/project/lib"; do
        (cd "$dir" && "$tool" </dev/null >"$work/tool.out" 2>&1)
        status=$?
        if [ $status -ne 0 ] || [ ! -f "$dir/tags" ]; then
            echo "the tool failed in $dir with status $status:"
            cat "$work/tool.out"
            exit 1
        fi
    done
    rundir=$work/project
else
    rundir=$work
fi

BRAMBLEX_PLUGIN_DIR=$here/../vim

# The editor as a user starts it from the shell: its plugins loaded (here
# only this one, HOME being empty), then -t NAME.
if [ "$kind" = startup ]; then
    mkdir "$work/project/foreign" "$work/home"
    printf '!_TAG_FILE_SORTED\t1\t//\nhello\thello.txt\t/^hello there$/\n' >"$work/project/foreign/tags"
    printf 'first line\nhello there\n' >"$work/project/foreign/hello.txt"
    : >"$work/results.txt"
    while IFS="$(printf '\t')" read -r dir name expected; do
        case $dir in
        '#'* | '') printf '%s\n' "$dir${name:+	$name}${expected:+	$expected}" >>"$work/results.txt"; continue ;;
        esac
        rm -f "$work/landed"
        (cd "$work/project/$dir" && HOME=$work/home timeout 60 $startup --cmd "set rtp^=$BRAMBLEX_PLUGIN_DIR" \
            -t "$name" -c "call writefile([fnamemodify(bufname('%'), ':.') . ':' . line('.')], '$work/landed')" \
            -c 'qall!' </dev/null >"$work/editor.out" 2>&1)
        printf '%s\t%s\t%s\n' "$dir" "$name" "$(cat "$work/landed" 2>/dev/null || echo "no result: $(cat "$work/editor.out")")" \
            >>"$work/results.txt"
    done <"$here/startup_cases.txt"
    if ! diff -u "$here/startup_cases.txt" "$work/results.txt"; then
        echo "tags file:"
        cat -A "$work/project/tags"
        exit 1
    fi
    echo "$editor: $(grep -vc '^#' "$here/startup_cases.txt") startup cases passed"
    exit 0
fi

BRAMBLEX_CASES=$here/${kind}_cases.txt
BRAMBLEX_RESULTS=$work/results.txt
export BRAMBLEX_PLUGIN_DIR BRAMBLEX_CASES BRAMBLEX_RESULTS
(cd "$rundir" && timeout 60 "$@" -S "$here/$kind.vim" </dev/null >"$work/editor.out" 2>&1)
status=$?
if [ ! -f "$BRAMBLEX_RESULTS" ]; then
    echo "$editor wrote no results (status $status):"
    cat "$work/editor.out"
    exit 1
fi
if ! diff -u "$BRAMBLEX_CASES" "$BRAMBLEX_RESULTS"; then
    if [ "$kind" = jump ] || [ "$kind" = startup ]; then
        echo "tags files:"
        cat -A "$work/project/tags" "$work/project/lib/tags"
    fi
    exit 1
fi
echo "$editor: $(grep -vc '^#' "$BRAMBLEX_CASES") $kind cases passed"
