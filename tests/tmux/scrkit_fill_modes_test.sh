#!/usr/bin/env bash
# scrkit fill's Find and Browse in a real terminal on the example form: the query's fields
# blank in their colours, the status line with the mode and "record 2 of 3", a change saved
# and Esc back to Enter mode with the form as it was.
# Usage: scrkit_fill_modes_test.sh KOVRIX TRELLAMO BUILD_DIR SCRKIT
set -u
build=$(realpath "$3")
scrkit=$(realpath "$4")
. "$(dirname "$0")/lib.sh" scrkit-fill-modes

cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
runs() { display_is '#{pane_dead}' 0 && raw_mode; }

# Three records keyed in through a pipe: Ann, Bob, Cy in Name.
printf '\t\t\t\tAnn\0D\t\t\t\tBob\0D\t\t\t\tCy\0D\033' |
    (cd "$work" && "$scrkit" fill --repeat -o club.db FORM 2>/dev/null) || fail "records not keyed in"

cat >"$work/session.sh" <<SCRIPT
cd "$work"
export COLORTERM=truecolor
"$scrkit" fill -o club.db FORM
echo \$? >status
exec sleep 600
SCRIPT
start_pane session "$work/session.sh"
wait_until runs || fail "scrkit fill did not start"
expect_row 6 '║  Name    : ______________________________                                    ║'
last_row=$(row 25)

# Find: every field blank, black on cyan; the field edited cyan on black.
tm send-keys -t "$pane" F7
wait_until eval '[[ "$(row 25)" == " Find  "* ]]' || fail "no Find status line: '$(row 25)'"
expect_row 4 '║  Customer number :              Since :   /  /                               ║'
expect_colours 6 14 43 - 3
expect_colours 4 22 29 - 0
expect_colours 25 1 80 - 7
cursor_at 4 22

# An empty query finds all three; PgDn shows the second.
tm send-keys -t "$pane" F10
wait_until eval '[[ "$(row 25)" == " Browse  record 1 of 3  F10 save  F7 find  PgDn/PgUp"* ]]' ||
    fail "no Browse status line: '$(row 25)'"
expect_row 6 '║  Name    : Ann___________________________                                    ║'
tm send-keys -t "$pane" PageDown
wait_until eval '[[ "$(row 25)" == " Browse  record 2 of 3  F10 save  F7 find  PgDn/PgUp  F8 delete  F1 keys" ]]' ||
    fail "status line: '$(row 25)'"
expect_row 6 '║  Name    : Bob___________________________                                    ║'
# The record's fields in the field colours, the one edited highlighted.
expect_colours 6 14 43 7 0
expect_colours 4 22 29 0 7
expect_colours 25 1 10 0 7

# A change saved, then Esc back to Enter mode: the form and its last row as they were.
tm send-keys -t "$pane" Tab Tab Tab Tab B o b b y F10
wait_until eval '[ "$(sqlite3 "$work/club.db" "SELECT Name FROM FORM WHERE rowid = 2" 2>/dev/null)" = Bobby ]' ||
    fail "change not saved: $(sqlite3 "$work/club.db" 'SELECT rowid, Name FROM FORM' 2>&1)"
tm send-keys -t "$pane" Escape
wait_until row_is 25 "$last_row" || fail "row 25 after Browse: '$(row 25)'"
expect_row 6 '║  Name    : ______________________________                                    ║'
tm send-keys -t "$pane" Escape
wait_until written "$work/status" || fail "scrkit fill did not end"
[ "$(cat "$work/status")" = 1 ] || fail "status $(cat "$work/status")"
[ "$(sqlite3 "$work/club.db" 'SELECT count(*) FROM FORM')" = 3 ] || fail "records lost"
tm kill-session -t session
echo "PASS"
