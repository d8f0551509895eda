#!/bin/sh
# Inside its own X display and D-Bus session: starts Kate on FILE at LINE
# and COLUMN, waits for the server's first answers, sends each of KEYS
# (xdotool key names, or "type:TEXT" for text), waits for the answers they
# bring, and quits Kate through D-Bus.
#   kate_keys.sh FILE LINE COLUMN KEYS
# $BRAMBLEX_KATE_LOG is where the server's wrapper copies what it says.
set -u
file=$1
line=$2
column=$3
keys=$4

answers() { grep -o '"result":' "$BRAMBLEX_KATE_LOG" 2>/dev/null | wc -l; }

# Waits up to ten seconds until the server has given more than N answers,
# then until no new one comes for half a second (a symbol search answers
# each letter typed).
wait_answers() {
    tries=0
    while [ "$(answers)" -le "$1" ]; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && return 1
        sleep 0.1
    done
    last=-1
    while [ "$(answers)" != "$last" ]; do
        last=$(answers)
        sleep 0.5
    done
}

kate -l "$line" -c "$column" "$file" &
kate=$!
window=$(xdotool search --sync --name "$(basename "$file")" | head -n 1)
# initialize, then the document symbols Kate asks for on opening a file.
wait_answers 1 || echo "the server did not answer initialize and documentSymbol"
xdotool windowfocus --sync "$window"
for key in $keys; do
    before=$(answers)
    case $key in
    type:*) xdotool type --delay 50 "${key#type:}" ;;
    *) xdotool key --clearmodifiers "$key" ;;
    esac
    case $key in
    F12 | type:*) wait_answers "$before" || echo "no answer after $key" ;;
    *) sleep 0.5 ;;
    esac
done
service=$(qdbus | grep -o "org.kde.kate-$kate" | head -n 1)
qdbus "$service" /kate/MainWindow_1 org.kde.kate.KateMainWindow.slotFileQuit
tries=0
while kill -0 "$kate" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 50 ]; then
        echo "Kate did not quit"
        kill -9 "$kate"
        break
    fi
    sleep 0.1
done
