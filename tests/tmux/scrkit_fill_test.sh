#!/usr/bin/env bash
# scrkit fill in a real terminal on the example form: the fields' colours, the cursor, the
# message box and the record written; the form drawn on the terminal while the records go
# down a pipe; and signals while a record is typed, which leave only whole records.
# Usage: scrkit_fill_test.sh KOVRIX TRELLAMO BUILD_DIR SCRKIT
set -u
build=$(realpath "$3")
scrkit=$(realpath "$4")
. "$(dirname "$0")/lib.sh" scrkit-fill

cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
runs() { display_is '#{pane_dead}' 0 && raw_mode; }

# A whole session with the records appended to a file.
cat >"$work/session.sh" <<SCRIPT
cd "$work"
export COLORTERM=truecolor
"$scrkit" fill -o out.jsonl FORM
echo \$? >status
exec sleep 600
SCRIPT
start_pane session "$work/session.sh"
wait_until runs || fail "scrkit fill did not start"
expect_row 4 '║  Customer number : 12345___     Since : __/__/____                           ║'
# The field being edited stands out from the others: black on grey against grey on black.
expect_colours 4 22 29 0 7
expect_colours 6 14 43 7 0
cursor_at 4 27
tm send-keys -t "$pane" F10
wait_until row_is 6 '║  Name    : ______________║ Name must be filled in. ║                         ║' ||
    fail "no message box: row 6 is '$(row 6)'"
tm send-keys -t "$pane" x
cursor_at 6 14
expect_colours 6 14 43 0 7
expect_colours 4 22 29 7 0
tm send-keys -t "$pane" A n n Left Left BSpace Escape
wait_until row_is 6 '║  Name    : nn__________║ Discard this record? (Y/N)    ║                     ║' ||
    fail "no discard box: row 6 is '$(row 6)'"
tm send-keys -t "$pane" n F10
wait_until written "$work/status" || fail "scrkit fill did not end"
[ "$(cat "$work/status")" = 0 ] || fail "status $(cat "$work/status")"
grep -q '^{"Customer number":"12345",.*"Name":"nn",' "$work/out.jsonl" ||
    fail "record: $(cat "$work/out.jsonl")"
tm kill-session -t session

# fill | cat: the form on the terminal (the small-terminal notice too), only the records
# down the pipe.
cat >"$work/piped.sh" <<SCRIPT
cd "$work"
"$scrkit" fill FORM | cat >piped
echo \$? >piped_status
exec sleep 600
SCRIPT
start_pane piped "$work/piped.sh"
wait_until runs || fail "scrkit fill | cat did not start"
expect_row 6 '║  Name    : ______________________________                                    ║'
# The controlling terminal's size counts: too narrow, it shows the notice, keys still act.
tm resize-window -t piped -x 72 -y 25
wait_until row_is 13 '    scrkit needs a terminal of at least 80 × 24; this one is 72 × 25' ||
    fail "no notice: row 13 is '$(row 13)'"
tm send-keys -t "$pane" Tab Tab Tab Tab B o Enter
tm resize-window -t piped -x 80 -y 25
expect_row 6 '║  Name    : Bo____________________________                                    ║'
tm send-keys -t "$pane" F10
wait_until written "$work/piped_status" || fail "scrkit fill | cat did not end"
grep -q $'\e' "$work/piped" && fail "the pipe took terminal output"
[ "$(wc -l <"$work/piped")" = 1 ] && grep -q '"Name":"Bo",' "$work/piped" ||
    fail "piped: $(cat "$work/piped")"
tm kill-session -t piped

# The keys a user guesses: F1 shows Enter mode's keys in a box; Ctrl-C cancels as Esc does,
# ending at once on an unchanged form and asking first on a changed one.
cat >"$work/keys.sh" <<SCRIPT
cd "$work"
"$scrkit" fill -o keys.jsonl FORM
echo \$? >>keys_status
"$scrkit" fill -o keys.jsonl FORM
echo \$? >>keys_status
exec sleep 600
SCRIPT
start_pane keys "$work/keys.sh"
wait_until runs || fail "scrkit fill did not start for the keys"
tm send-keys -t "$pane" F1
wait_until row_is 6 \
    '║  Name  ║   Shift+Tab, Up   the field before                          ║       ║' ||
    fail "no help box: row 6 is '$(row 6)'"
tm send-keys -t "$pane" x
expect_row 6 '║  Name    : ______________________________                                    ║'
cursor_at 4 27
tm send-keys -t "$pane" C-c
wait_until written "$work/keys_status" || fail "Ctrl-C did not end the unchanged form"
wait_until runs || fail "scrkit fill did not start again"
tm send-keys -t "$pane" Tab Tab Tab Tab A n n C-c
wait_until row_is 6 '║  Name    : Ann_________║ Discard this record? (Y/N)    ║                     ║' ||
    fail "Ctrl-C asked nothing: row 6 is '$(row 6)'"
tm send-keys -t "$pane" n F10
wait_until eval '[ "$(wc -l <"$work/keys_status")" = 2 ]' || fail "scrkit fill did not end"
[ "$(tr '\n' ' ' <"$work/keys_status")" = '1 0 ' ] || fail "statuses $(cat "$work/keys_status")"
[ "$(wc -l <"$work/keys.jsonl")" = 1 ] && grep -q '"Name":"Ann",' "$work/keys.jsonl" ||
    fail "keys: $(cat "$work/keys.jsonl")"
tm kill-session -t keys

# fill --repeat >file: each record is in the file once it is submitted, so the records
# submitted before the terminal closes (SIGHUP) are kept.
cat >"$work/hangup.sh" <<SCRIPT
cd "$work"
bash -c 'echo \$\$ >hangup_pid; exec "$scrkit" fill --repeat FORM >records.jsonl'
echo \$? >hangup_status
exec sleep 600
SCRIPT
start_pane hangup "$work/hangup.sh"
wait_until runs || fail "scrkit fill >file did not start"
tm send-keys -t "$pane" Tab Tab Tab Tab A n n F10 Tab Tab Tab Tab B o b F10
wait_until eval '[ "$(wc -l <"$work/records.jsonl")" = 2 ]' ||
    fail "records not in the file as submitted: $(cat "$work/records.jsonl")"
kill -s HUP "$(cat "$work/hangup_pid")"
wait_until written "$work/hangup_status" || fail "SIGHUP did not end scrkit fill"
[ "$(cat "$work/hangup_status")" = 129 ] || fail "SIGHUP: status $(cat "$work/hangup_status")"
[ "$(grep -c '"Name":"Ann",' "$work/records.jsonl")$(grep -c '"Name":"Bob",' "$work/records.jsonl")" = 11 ] ||
    fail "after SIGHUP: $(cat "$work/records.jsonl")"
tm kill-session -t hangup

# Keys from a terminal that is not the controlling one, and nothing to draw on: the
# reasons go to standard error, a character code page 437 has no form for among them.
cat >"$work/unshown.sh" <<SCRIPT
cd "$work"
setsid -w "$scrkit" fill FORM <"\$(tty)" >unshown.out 2>unshown.err
echo \$? >unshown_status
exec sleep 600
SCRIPT
start_pane unshown "$work/unshown.sh"
wait_until runs || fail "scrkit fill without a terminal to draw on did not start"
tm send-keys -t "$pane" -l '€'
tm send-keys -t "$pane" F10 x A n n F10
wait_until written "$work/unshown_status" || fail "scrkit fill without a screen did not end"
[ "$(cat "$work/unshown_status")" = 0 ] || fail "unshown: status $(cat "$work/unshown_status")"
[ "$(cat "$work/unshown.err")" = "scrkit: FORM: Customer number: '€' is not taken by this field
scrkit: FORM: Name must be filled in." ] || fail "unshown: standard error $(cat "$work/unshown.err")"
grep -q '"Name":"Ann",' "$work/unshown.out" || fail "unshown: $(cat "$work/unshown.out")"
tm kill-session -t unshown

# Signals while the second record is typed: only the first is in the file.
for signal in TERM HUP INT QUIT; do
    rm -f "$work/pid" "$work/status" "$work/after" "$work/signal.jsonl"
    cat >"$work/signal.sh" <<SCRIPT
cd "$work"
stty -g >before
bash -c 'echo \$\$ >pid; exec "$scrkit" fill --repeat -o signal.jsonl FORM'
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT
    start_pane "$signal" "$work/signal.sh"
    wait_until runs || fail "SIG$signal: scrkit fill did not start"
    tm send-keys -t "$pane" Tab Tab Tab Tab A n n F10
    wait_until written "$work/signal.jsonl" || fail "SIG$signal: no first record"
    tm send-keys -t "$pane" Tab Tab Tab Tab B o b
    expect_row 6 '║  Name    : Bob___________________________                                    ║'
    kill -s "$signal" "$(cat "$work/pid")"
    wait_until written "$work/after" || fail "SIG$signal did not end scrkit fill"
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$work/status")" = "$expected" ] ||
        fail "SIG$signal: status $(cat "$work/status"), expected $expected"
    cmp -s "$work/before" "$work/after" || fail "SIG$signal: terminal settings changed"
    [ "$(wc -l <"$work/signal.jsonl")" = 1 ] && grep -q '"Name":"Ann",.*}$' "$work/signal.jsonl" ||
        fail "SIG$signal: file holds $(cat "$work/signal.jsonl")"
    tm kill-session -t "$signal"
done
echo "PASS"
