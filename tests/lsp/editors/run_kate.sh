#!/bin/sh
# Runs Kate as a real LSP client of bramblex-lsp over a copy of the sample
# project, with the settings that editors/README.md gives for Kate taken
# from the README itself, and checks where each case of kate_cases.txt
# landed.
#   run_kate.sh TOOL SERVER README
# Every case starts Kate afresh on its own display (Xvfb) and D-Bus
# session, with its own HOME and XDG folders; the key is sent with xdotool,
# Kate is quit through D-Bus, and the place it landed is read from the
# session file Kate writes when it quits (the active view and its cursor).
# A missing program fails the test; tools/install-deps installs them.
set -u

here=$(cd "$(dirname "$0")" && pwd)
tool=$1
server=$2
readme=$3

for program in kate xvfb-run xauth xdotool qdbus dbus-run-session; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "$program is not installed (tools/install-deps test installs it)"
        exit 1
    fi
done

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp -R "$here/../sample" "$work/project"
(cd "$work/project" && "$tool" </dev/null >"$work/tool.out" 2>&1)
if [ ! -f "$work/project/tags" ]; then
    echo "the tool made no tags file:"
    cat "$work/tool.out"
    exit 1
fi

# The README's blocks for Kate, each after its marker comment.
readme_block() {
    awk -v marker="<!-- kate-$1 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "$readme"
}

# The server is found on PATH as a user's would be; a wrapper in its place
# keeps a copy of what the server says, so that the test knows when Kate
# has its answers.
mkdir "$work/bin"
cat >"$work/bin/bramblex-lsp" <<EOF
#!/bin/sh
exec "$server" | tee -a "\$BRAMBLEX_KATE_LOG"
EOF
chmod +x "$work/bin/bramblex-lsp"
PATH=$work/bin:$PATH
export PATH

# A fresh home for one case: the README's settings, shortcuts and the
# server's command line allowed in advance, as the README says.
make_home() {
    home=$1
    mkdir -p "$home/.config/kate/lspclient" "$home/.local/share/kxmlgui5/lspclient" "$home/run"
    chmod 700 "$home/run"
    readme_block settings >"$home/.config/kate/lspclient/settings.json"
    readme_block katerc | sed "s|/usr/local/bin/bramblex-lsp|$work/bin/bramblex-lsp|" >"$home/.config/katerc"
    readme_block shortcuts >"$home/.local/share/kxmlgui5/lspclient/ui.rc"
    for block in settings.json katerc ui.rc; do
        if ! find "$home" -name "$block" -size +0 | grep -q .; then
            echo "editors/README.md gives no Kate $block block"
            exit 1
        fi
    done
}

# One case in Kate (kate_keys.sh): opens FILE at LINE and COLUMN
# (1-based), sends KEYS, quits, and prints where the active view's cursor
# was then (file:line:column, 1-based).
run_case() {
    case_dir=$1
    file=$2
    line=$3
    column=$4
    keys=$5
    home=$case_dir/home
    make_home "$home"
    BRAMBLEX_KATE_LOG=$case_dir/server.log
    export BRAMBLEX_KATE_LOG
    (
        cd "$work/project" || exit 1
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run \
            timeout 60 dbus-run-session -- xvfb-run -a sh "$here/kate_keys.sh" \
            "$file" "$line" "$column" "$keys" >"$case_dir/kate.out" 2>&1
    )
    session=$home/.local/share/kate/anonymous.katesession
    if [ ! -f "$session" ]; then
        echo "no session file"
        return
    fi
    awk -F= '
        /^\[MainWindow0-ViewSpace 0\]$/ { space = 1; next }
        /^\[/ { space = 0; view = ($0 == "[MainWindow0-ViewSpace 0 " active "]") ; next }
        space && $1 == "Active View" { active = substr($0, index($0, "=") + 1) }
        view && $1 == "CursorLine" { line = $2 + 1 }
        view && $1 == "CursorColumn" { column = $2 + 1 }
        END {
            sub(".*/", "", active)
            print active ":" line ":" column
        }' "$session"
}

status=0
n=0
grep -v '^#' "$here/kate_cases.txt" | while IFS='	' read -r kind file text offset landing; do
    n=$((n + 1))
    case_dir=$work/case$n
    mkdir "$case_dir"
    case $kind in
    definition)
        # The cursor goes on the first occurrence of the text, offset
        # characters further.
        found=$(grep -n -F -m 1 -- "$text" "$work/project/$file")
        if [ -z "$found" ]; then
            echo "$kind $file: text not found: $text"
            exit 1
        fi
        line=${found%%:*}
        before=${found#*:}
        before=${before%%"$text"*}
        column=$((${#before} + 1 + offset))
        keys=F12
        ;;
    symbol)
        # The text is the query typed into Kate's symbol search.
        line=1 column=1 keys="ctrl+t type:$text Return"
        ;;
    *)
        echo "unknown case kind: $kind"
        exit 1
        ;;
    esac
    landed=$(run_case "$case_dir" "$file" "$line" "$column" "$keys")
    # A definition case names file:line; the column is checked only where
    # the case gives one.
    case $landing in
    *:*:*) got=$landed ;;
    *) got=${landed%:*} ;;
    esac
    if [ "$got" = "$landing" ]; then
        echo "ok   $kind $file \"$text\" -> $got"
    else
        echo "FAIL $kind $file \"$text\": landed on $got, expected $landing"
        echo "--- Kate's output:"
        cat "$case_dir/kate.out"
        echo "--- what the server said:"
        cat "$case_dir/server.log"
        echo
        exit 1
    fi
done || status=1
exit $status
