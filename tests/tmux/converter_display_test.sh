#!/usr/bin/env bash
# trellamo in a real terminal: after it ends, the terminal shows the painted dump (the example
# form) with its colours, and the shell's prompt stands on the line below it.
# Usage: converter_display_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
trellamo=$(realpath "$2")
build=$(realpath "$3")

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
socket="trellamo-display-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    tm capture-pane -p -t conv 2>/dev/null | sed 's/^/| /'
    exit 1
}

cp "$build/FORM.DMP" "$work/FORM.DMP" || fail "the build makes FORM.DMP"
# The 25 rows the form's source gives, as a terminal shows them (no blanks at line ends).
source_text=$(dirname "$(realpath "$0")")/../../examples/form.txt
awk '/^TEXT$/ { on = 1; next } /^COLOURS$/ { on = 0 } on' "$source_text" |
    head -n 25 | sed 's/ *$//' >"$work/expected"
while [ "$(wc -l <"$work/expected")" -lt 25 ]; do echo >>"$work/expected"; done

# A shell with a prompt of its own, in a terminal taller than the screen.
tm new-session -d -s conv -x 80 -y 30 \
    "cd '$work' && env PS1='done\$ ' COLORTERM=truecolor bash --norc --noprofile -i" ||
    fail "tmux did not start"
for _ in $(seq 100); do
    tm capture-pane -p -t conv | grep -q 'done\$' && break
    sleep 0.05
done
tm send-keys -t conv "'$trellamo' FORM.DMP; echo \"status \$?\"" Enter

# The converter has ended once the shell reports its status.
for _ in $(seq 100); do
    tm capture-pane -p -t conv | grep -q '^status ' && break
    sleep 0.05
done
tm capture-pane -p -t conv >"$work/shown"
grep -q '^status 0$' "$work/shown" || fail "trellamo did not end with status 0"

head -n 25 "$work/shown" | sed 's/ *$//' >"$work/shown_screen"
diff "$work/expected" "$work/shown_screen" >"$work/diff" || {
    cat "$work/diff"
    fail "the terminal does not show the form"
}
[ "$(sed -n 26p "$work/shown")" = 'status 0' ] || fail "the shell's output is not right below the screen"
[ "$(sed -n 27p "$work/shown" | sed 's/ *$//')" = 'done$' ] || fail "no prompt below the screen"

# Colours as painted: the title row yellow on blue, the key help light green on black.
title=$(tm capture-pane -p -e -t conv -S 0 -E 0)
case "$title" in
*'38;2;255;255;85'*'48;2;0;0;170'* | *'48;2;0;0;170'*'38;2;255;255;85'*) ;;
*) fail "row 1 is not yellow on blue: $(printf '%q' "$title")" ;;
esac
help=$(tm capture-pane -p -e -t conv -S 21 -E 21)
case "$help" in
*'38;2;85;255;85'*) ;;
*) fail "row 22 is not light green: $(printf '%q' "$help")" ;;
esac

[ "$(stat -c %s "$work/FORM.SCR")" = 4007 ] || fail "FORM.SCR is not a whole screen image"
echo "PASS"
