#!/bin/sh
# Runs one editor with its own LSP client and bramblex-lsp over a copy of
# the sample project, in a fresh temporary directory, and compares where
# each jump of cases.txt landed.  With "ctags", over a copy of the tree
# ctags_sample instead, whose tags files Universal Ctags writes: one made
# with -R at the root for all but lib/deep, and one of lib/deep's own; the
# cases are those of ctags_cases.txt.  With "cp437", over a copy of
# cp437_sample, sources in the DOS code page with DOS line ends, which the
# editor reads in that code page (as $BRAMBLEX_FILE_CODING says); the cases
# are those of cp437_cases.txt.
#   run_editor.sh nvim|emacs TOOL SERVER [ctags|cp437]
# A missing editor (or eglot, or Universal Ctags) fails the test;
# tools/install-deps installs them.
set -u

here=$(cd "$(dirname "$0")" && pwd)
editor=$1
BRAMBLEX_TOOL=$2
BRAMBLEX_LSP=$3
sample=${4:-}

case $editor in
nvim)
    if ! command -v nvim >/dev/null 2>&1; then
        echo "nvim is not installed (install neovim)"
        exit 1
    fi
    set -- nvim --headless -u NONE -i NONE -n -c "luafile $here/nvim_client.lua"
    ;;
emacs)
    if ! command -v emacs >/dev/null 2>&1; then
        echo "emacs is not installed (install emacs-nox)"
        exit 1
    fi
    if ! emacs --batch --eval "(require 'eglot)" >/dev/null 2>&1; then
        echo "eglot is not installed (install elpa-eglot)"
        exit 1
    fi
    # Not -Q: Debian's site-start puts its packages, eglot among them, on
    # the load path.
    set -- emacs --batch -l "$here/emacs_client.el"
    ;;
*)
    echo "unknown editor: $editor"
    exit 2
    ;;
esac

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if [ "$sample" = ctags ]; then
    if ! command -v ctags >/dev/null 2>&1; then
        echo "ctags is not installed (install universal-ctags)"
        exit 1
    fi
    cp -R "$here/../ctags_sample" "$work/project"
    (cd "$work/project" && ctags -R --exclude=deep && cd lib/deep && ctags ./*.c) >"$work/tool.out" 2>&1
    cases=$here/ctags_cases.txt
elif [ "$sample" = cp437 ]; then
    cp -R "$here/../cp437_sample" "$work/project"
    (cd "$work/project" && "$BRAMBLEX_TOOL" </dev/null >"$work/tool.out" 2>&1)
    cases=$here/cp437_cases.txt
    BRAMBLEX_FILE_CODING=cp437
    export BRAMBLEX_FILE_CODING
else
    cp -R "$here/../sample" "$work/project"
    (cd "$work/project" && "$BRAMBLEX_TOOL" </dev/null >"$work/tool.out" 2>&1)
    cases=$here/cases.txt
fi
if [ ! -f "$work/project/tags" ]; then
    echo "no tags file was made:"
    cat "$work/tool.out"
    exit 1
fi

BRAMBLEX_CASES=$cases
BRAMBLEX_RESULTS=$work/results.txt
HOME=$work/home
mkdir "$HOME"
export BRAMBLEX_TOOL BRAMBLEX_LSP BRAMBLEX_CASES BRAMBLEX_RESULTS HOME
(cd "$work/project" && timeout 120 "$@" </dev/null >"$work/editor.out" 2>&1)
status=$?
if [ ! -f "$BRAMBLEX_RESULTS" ]; then
    echo "$editor wrote no results (status $status):"
    cat "$work/editor.out"
    exit 1
fi
if ! diff -u "$BRAMBLEX_CASES" "$BRAMBLEX_RESULTS"; then
    echo "$editor's output:"
    cat "$work/editor.out"
    exit 1
fi
echo "$editor: $(grep -vc '^#' "$BRAMBLEX_CASES") cases passed"
