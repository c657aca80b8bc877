#!/usr/bin/env bash
# trellamo in a real terminal: after it ends, the terminal shows the painted dump (the example
# form) with its colours, and the shell's prompt stands on the line below it.
# Usage: converter_display_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
trellamo=$(realpath "$2")
build=$(realpath "$3")
. "$(dirname "$0")/lib.sh" trellamo-display

cp "$build/FORM.DMP" "$work/FORM.DMP" || fail "the build makes FORM.DMP"
# The 25 rows the form's source gives, as a terminal shows them (no blanks at line ends).
form_text "$work/expected"

# A shell with a prompt of its own, in a terminal taller than the screen.
tm new-session -d -s conv -x 80 -y 30 \
    "cd '$work' && env PS1='done\$ ' COLORTERM=truecolor bash --norc --noprofile -i" ||
    fail "tmux did not start"
pane=conv
shows() { tm capture-pane -p -t "$pane" | grep -q "$1"; }
wait_until shows 'done\$'
tm send-keys -t conv "'$trellamo' FORM.DMP; echo \"status \$?\"" Enter

# The converter has ended once the shell reports its status.
wait_until shows '^status '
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
title=$(row_with_colours 1)
case "$title" in
*'38;2;255;255;85'*'48;2;0;0;170'* | *'48;2;0;0;170'*'38;2;255;255;85'*) ;;
*) fail "row 1 is not yellow on blue: $(printf '%q' "$title")" ;;
esac
help=$(row_with_colours 22)
case "$help" in
*'38;2;85;255;85'*) ;;
*) fail "row 22 is not light green: $(printf '%q' "$help")" ;;
esac

[ "$(stat -c %s "$work/FORM.SCR")" = 4007 ] || fail "FORM.SCR is not a whole screen image"
echo "PASS"
