#!/usr/bin/env bash
# kovrix in a real terminal, started without a name: the start-up screen asks for it on row
# 10, the user types it with a typing error mended by Backspace, and after Enter the terminal
# shows the loaded screen (the example form, converted by trellamo) with the cursor at the top.
# Usage: designer_prompt_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
build=$(realpath "$3")

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
socket="kovrix-prompt-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    tm capture-pane -p -t prompt 2>/dev/null | sed 's/^/| /'
    exit 1
}

cp "$build/FORM.DMP" "$work/FORM.DMP" || fail "the build makes FORM.DMP"
(cd "$work" && "$trellamo" FORM.DMP >/dev/null) || fail "trellamo could not convert FORM.DMP"
source_text=$(dirname "$(realpath "$0")")/../../examples/form.txt
awk '/^TEXT$/ { on = 1; next } /^COLOURS$/ { on = 0 } on' "$source_text" |
    head -n 25 | sed 's/ *$//' >"$work/expected"
while [ "$(wc -l <"$work/expected")" -lt 25 ]; do echo >>"$work/expected"; done

cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$kovrix"
echo \$? >status
exec sleep 600
SCRIPT
tm new-session -d -s prompt -x 80 -y 25 "bash $work/run.sh" || fail "tmux did not start"

row() { tm capture-pane -p -t prompt -S "$(($1 - 1))" -E "$(($1 - 1))" | sed 's/ *$//'; }
# Waits up to 5 s for a row to show the text.
expect_row() {
    local got=""
    for _ in $(seq 100); do
        got=$(row "$1")
        [ "$got" = "$2" ] && return 0
        sleep 0.05
    done
    fail "row $1 is '$got', expected '$2'"
}
expect_display() {
    local got=""
    for _ in $(seq 100); do
        got=$(tm display -p -t prompt "$1")
        [ "$got" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$1 is '$got', expected '$2'"
}

prompt='Please enter name of file [.SCR]:'
expect_row 10 "$prompt"
expect_row 1 '                 V a n t r e o'
expect_row 2 "               $(printf '═%.0s' $(seq 46))"
expect_display '#{cursor_x},#{cursor_y}' '33,9'

tm send-keys -t prompt f o r n
expect_row 10 "${prompt}forn"
tm send-keys -t prompt BSpace
expect_row 10 "${prompt}for"
tm send-keys -t prompt m
expect_row 10 "${prompt}form"
expect_display '#{cursor_x},#{cursor_y}' '37,9'

tm send-keys -t prompt Enter
for _ in $(seq 100); do
    tm capture-pane -p -t prompt | sed 's/ *$//' >"$work/shown"
    cmp -s "$work/expected" "$work/shown" && break
    sleep 0.05
done
diff "$work/expected" "$work/shown" || fail "the terminal does not show the loaded form"
expect_display '#{cursor_x},#{cursor_y}' '0,0'
expect_display '#{cursor_flag}' 1

tm send-keys -t prompt Escape
for _ in $(seq 100); do
    [ -s "$work/status" ] && break
    sleep 0.05
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "kovrix did not end with status 0 after Esc"
echo "PASS"
