#!/bin/sh
# Runs tools/check-layers over small trees of three layers (low < mid <
# top), each with one fault or none, and checks that it passes or fails as
# each one expects, naming the file at fault.
#
#   check-fixtures.sh CHECKER

set -u
checker=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/layers-check.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# A clean tree: each layer a library linking the one below, each file
# including its own headers and those below.
clean_tree() {  # dir
    for layer in low mid top; do
        mkdir -p "$1/$layer"
        echo "// $layer" >"$1/$layer/$layer.h"
    done
    echo 'add_library(bramblex_low STATIC low.cpp)' >"$1/low/CMakeLists.txt"
    printf 'add_library(bramblex_mid STATIC mid.cpp)\ntarget_link_libraries(bramblex_mid PUBLIC bramblex_low)\n' \
        >"$1/mid/CMakeLists.txt"
    printf 'add_library(bramblex_top STATIC top.cpp)\ntarget_link_libraries(bramblex_top PUBLIC bramblex_mid)\n' \
        >"$1/top/CMakeLists.txt"
    printf '#include "low/low.h"\n#include <cstdio>\n' >"$1/low/low.cpp"
    printf '#include "mid/mid.h"\n#include "low/low.h"\n' >"$1/mid/mid.cpp"
    printf '#include "top/top.h"\n#include "mid/mid.h"\n#include "low/low.h"\n' >"$1/top/top.cpp"
}

expect() {  # case status text: the checker's status, and text in its output
    name=$1 want_status=$2 want_text=$3
    out=$(sh "$checker" "$work/$name" low mid top 2>&1)
    status=$?
    if [ $status -ne "$want_status" ]; then
        echo "FAIL $name: status $status, expected $want_status:"
        echo "$out"
        failed=1
    elif ! printf '%s\n' "$out" | grep -qF -- "$want_text"; then
        echo "FAIL $name: the output does not say \"$want_text\":"
        echo "$out"
        failed=1
    else
        echo "ok $name"
    fi
}

clean_tree "$work/clean"
expect clean 0 "uses only itself"

clean_tree "$work/upward_include"
echo '#include "top/top.h"' >>"$work/upward_include/mid/mid.cpp"
expect upward_include 1 'mid/mid.cpp: includes "top/top.h" of layer top'

clean_tree "$work/upward_include_in_header"
echo '  #  include "mid/mid.h"' >>"$work/upward_include_in_header/low/low.h"
expect upward_include_in_header 1 'low/low.h: includes "mid/mid.h"'

clean_tree "$work/include_without_folder"
echo '#include "mid.h"' >>"$work/include_without_folder/top/top.cpp"
expect include_without_folder 1 'without its layer'

clean_tree "$work/upward_link"
echo 'target_link_libraries(bramblex_low PUBLIC bramblex_top)' >>"$work/upward_link/low/CMakeLists.txt"
expect upward_link 1 'links bramblex_top'

clean_tree "$work/part_library_of_a_lower_layer"
echo 'add_library(bramblex_low_reader STATIC reader.cpp)' >>"$work/part_library_of_a_lower_layer/low/CMakeLists.txt"
echo 'target_link_libraries(bramblex_top PUBLIC bramblex_low_reader)' >>"$work/part_library_of_a_lower_layer/top/CMakeLists.txt"
expect part_library_of_a_lower_layer 0 "uses only itself"

clean_tree "$work/part_library_of_a_higher_layer"
echo 'add_library(bramblex_top_reader STATIC reader.cpp)' >>"$work/part_library_of_a_higher_layer/top/CMakeLists.txt"
echo 'target_link_libraries(bramblex_mid PUBLIC bramblex_top_reader)' >>"$work/part_library_of_a_higher_layer/mid/CMakeLists.txt"
expect part_library_of_a_higher_layer 1 'links bramblex_top_reader'

clean_tree "$work/library_of_no_layer"
echo 'target_link_libraries(bramblex_mid PUBLIC bramblex_elsewhere)' >>"$work/library_of_no_layer/mid/CMakeLists.txt"
expect library_of_no_layer 1 'links bramblex_elsewhere'

clean_tree "$work/no_library"
rm "$work/no_library/mid/CMakeLists.txt"
expect no_library 1 'mid/CMakeLists.txt: the layer builds no library'

clean_tree "$work/folder_out_of_order"
mkdir "$work/folder_out_of_order/extra"
expect folder_out_of_order 1 'extra: a folder that is no layer'

exit $failed
