#!/usr/bin/env bash
# scrkit fill's Find and Browse in a real terminal on a form with a field table: a criterion
# beyond code page 437 typed and shown, the record found shown whole (Ødegaard, Łódź) with
# the status line, a value beyond code page 437 typed over it and saved, a refusal in words.
# Usage: scrkit_fill_typed_browse_test.sh KOVRIX TRELLAMO BUILD_DIR SCRKIT
set -u
scrkit=$(realpath "$4")
. "$(dirname "$0")/lib.sh" scrkit-fill-typed-browse

runs() { display_is '#{pane_dead}' 0 && raw_mode; }

printf 'Surname : ____________\nCity    : ________\nAmount  : ____\n' >"$work/member.txt"
cat >"$work/member.json" <<'TABLE'
[{"row":1,"col":11,"length":12,"necessary":true,"name":"surname"},
 {"row":2,"col":11,"length":8,"name":"city"},
 {"row":3,"col":11,"length":4,"name":"amount","type":"integer"}]
TABLE
(cd "$work" && "$scrkit" make --fields member.txt MEMBER && "$scrkit" define MEMBER member.json) ||
    fail "the form not made"
printf 'Ødegaard\tŁódź\t10\0DNowak\tGdańsk\t20\0D\033' |
    (cd "$work" && "$scrkit" fill --repeat -o club.db MEMBER 2>/dev/null) || fail "records not keyed in"

cat >"$work/session.sh" <<SCRIPT
cd "$work"
export COLORTERM=truecolor
"$scrkit" fill -o club.db MEMBER
echo \$? >status
exec sleep 600
SCRIPT
start_pane session "$work/session.sh"
wait_until runs || fail "scrkit fill did not start"
expect_row 1 'Surname : ____________'
last_row=$(row 25)

# Find: a part of the surname beyond code page 437, shown as typed in the query colours
# (black on cyan; the field edited cyan on black, ø as well); a list of cities.
tm send-keys -t "$pane" F7
wait_until eval '[[ "$(row 25)" == " Find  "* ]]' || fail "no Find status line: '$(row 25)'"
tm send-keys -t "$pane" -l '~ødeg'
expect_row 1 'Surname : ~ødeg'
expect_colours 1 11 15 3 0
expect_colours 1 16 22 - 0
expect_colours 2 11 18 - 3
cursor_at 1 16
# A criterion longer than its field scrolls in the field's cells to keep the cursor in view.
tm send-keys -t "$pane" Tab
tm send-keys -t "$pane" -l 'Gdańsk,Łódź'
expect_row 2 'City    : sk,Łódź'
cursor_at 2 18
tm send-keys -t "$pane" Home
expect_row 2 'City    : Gdańsk,Ł'
cursor_at 2 11

# Browse: the record found whole, the status line saying where it is among those found.
tm send-keys -t "$pane" F10
wait_until eval '[[ "$(row 25)" == " Browse  record 1 of 1  F10 save  F7 find  PgDn/PgUp"* ]]' ||
    fail "no Browse status line: '$(row 25)'"
expect_row 1 'Surname : Ødegaard____'
expect_row 2 'City    : Łódź____'
# Each cell in its field's colours, a glyph's as its neighbours' (black on brown), the field
# edited highlighted; the status line black on white.
expect_colours 2 11 18 0 6
expect_colours 1 11 22 6 0
expect_colours 25 1 80 0 7

# The city typed over with another beyond code page 437 and saved.
tm send-keys -t "$pane" Tab
tm send-keys -t "$pane" -l 'Wrocław'
expect_row 2 'City    : Wrocław_'
cursor_at 2 18
tm send-keys -t "$pane" F10
wait_until eval '[ "$(sqlite3 "$work/club.db" "SELECT city FROM MEMBER WHERE id = 1" 2>/dev/null)" = Wrocław ]' ||
    fail "change not saved: $(sqlite3 "$work/club.db" 'SELECT id, city FROM MEMBER' 2>&1)"
expect_row 1 'Surname : Ødegaard____'
# A character the amount's type refuses: the reason in light red on black where the status
# line was, until the next key.
tm send-keys -t "$pane" Tab x
expect_row 25 'Amount: "x" is not taken here; it holds a whole number, such as 42'
expect_colours 25 1 6 12 0

# Esc back to Enter mode: the form and its last row as they were.
tm send-keys -t "$pane" Escape
wait_until row_is 25 "$last_row" || fail "row 25 after Browse: '$(row 25)'"
expect_row 1 'Surname : ____________'
expect_row 2 'City    : ________'
tm send-keys -t "$pane" Escape
wait_until written "$work/status" || fail "scrkit fill did not end"
[ "$(cat "$work/status")" = 1 ] || fail "status $(cat "$work/status")"
[ "$(sqlite3 "$work/club.db" 'SELECT surname, city FROM MEMBER ORDER BY id' | tr '\n' ' ')" = 'Ødegaard|Wrocław Nowak|Gdańsk ' ] ||
    fail "records: $(sqlite3 "$work/club.db" 'SELECT * FROM MEMBER')"
tm kill-session -t session
echo "PASS"
