#!/usr/bin/env bash
# kovrix in a real terminal under a shell with job control: Ctrl-Z is a key like any other;
# SIGTSTP from outside gives the shell its terminal exactly as it was and stops kovrix; fg
# takes raw mode again and draws the whole screen anew, and the session then ends as usual.
# Usage: job_control_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
. "$(dirname "$0")/lib.sh" job-control

cp "$3/FORM.DMP" "$work/" && (cd "$work" && "$trellamo" FORM.DMP >/dev/null) ||
    fail "no example image"

# The shell puts its own settings back while kovrix is stopped, as an interactive one does,
# and writes over the screen.
cat >"$work/run.sh" <<SCRIPT
cd "$work"
set -m
stty -g >before
bash -c 'echo \$\$ >pid; exec "$kovrix" FORM'
echo \$? >stop_status
stty -g >during
stty "\$(cat before)"
printf 'SHELL WAS HERE\n'
touch shell_ran
fg >/dev/null
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT
start_pane jobs "$work/run.sh"

form_top='  ACME SUPPLY CO.                 CUSTOMER RECORD                  Screen 01'
running() { written "$work/pid" && raw_mode; }
wait_until running || fail "kovrix did not start"
expect_row 1 "$form_top"
cursor_at 1 1

# Ctrl-Z is a key: kovrix goes on and takes the next key.
tm send-keys -t jobs C-z Right
cursor_at 1 2
[ -e "$work/stop_status" ] && fail "Ctrl-Z stopped kovrix"

kill -s TSTP "$(cat "$work/pid")"
wait_until written "$work/stop_status" || fail "SIGTSTP did not stop kovrix"
[ "$(cat "$work/stop_status")" = $((128 + $(kill -l TSTP))) ] ||
    fail "the shell saw status $(cat "$work/stop_status"), not a stop"
cmp -s "$work/before" "$work/during" ||
    fail "while stopped the terminal is $(cat "$work/during"), not $(cat "$work/before")"

wait_until [ -e "$work/shell_ran" ] || fail "the shell did not go on"
no_shell_text() { ! tm capture-pane -p -t "$pane" | grep -q 'SHELL WAS HERE'; }
wait_until raw_mode || fail "raw mode was not taken again after fg"
wait_until no_shell_text || fail "the screen was not drawn anew after fg"
expect_row 1 "$form_top"
cursor_at 1 2

tm send-keys -t jobs Escape
wait_until written "$work/after" || fail "kovrix did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal settings changed at the end"
[ -z "$(find "$work" -name '.*.??????')" ] || fail "a temporary file was left"
echo "PASS"
