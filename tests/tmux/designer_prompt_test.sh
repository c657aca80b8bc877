#!/usr/bin/env bash
# kovrix in a real terminal, started without a name: the start-up screen asks for it on row
# 10, the user types it with a typing error mended by Backspace, and after Enter the terminal
# shows the loaded screen (the example form, converted by trellamo) with the cursor at the top.
# Usage: designer_prompt_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
build=$(realpath "$3")
. "$(dirname "$0")/lib.sh" kovrix-prompt

cp "$build/FORM.DMP" "$work/FORM.DMP" || fail "the build makes FORM.DMP"
(cd "$work" && "$trellamo" FORM.DMP >/dev/null) || fail "trellamo could not convert FORM.DMP"
form_text "$work/expected"

cat >"$work/run.sh" <<SCRIPT
cd "$work"
"$kovrix"
echo \$? >status
exec sleep 600
SCRIPT
start_pane prompt "$work/run.sh"

prompt='Please enter name of file [.SCR]:'
expect_row 10 "$prompt"
expect_row 1 '                 V a n t r e o'
expect_row 2 "               $(printf '═%.0s' $(seq 46))"
cursor_at 10 34

tm send-keys -t prompt f o r n
expect_row 10 "${prompt}forn"
tm send-keys -t prompt BSpace
expect_row 10 "${prompt}for"
tm send-keys -t prompt m
expect_row 10 "${prompt}form"
cursor_at 10 38

tm send-keys -t prompt Enter
shows_form() {
    tm capture-pane -p -t "$pane" | sed 's/ *$//' >"$work/shown"
    cmp -s "$work/expected" "$work/shown"
}
wait_until shows_form || {
    diff "$work/expected" "$work/shown"
    fail "the terminal does not show the loaded form"
}
cursor_at 1 1
expect_display '#{cursor_flag}' 1

tm send-keys -t prompt Escape
wait_until written "$work/status"
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "kovrix did not end with status 0 after Esc"
echo "PASS"
