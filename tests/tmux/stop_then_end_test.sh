#!/usr/bin/env bash
# The programs stopped from outside (SIGTSTP) and then ended by the shell's kill %1, which
# sends SIGTERM and then SIGCONT: each ends at once with status 143, leaving the terminal
# as the stop gave it back, instead of stopping again on a write to a terminal it no longer
# owns. And scrkit fill drawn on the terminal, ended by SIGTERM after two records: the
# records are written to the terminal once it is put back.
# Usage: stop_then_end_test.sh KOVRIX TRELLAMO BUILD_DIR SCRKIT
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
build=$(realpath "$3")
scrkit=$(realpath "$4")
. "$(dirname "$0")/lib.sh" stop-then-end

cp "$build/FORM.DMP" "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"

# Runs the program from an interactive shell, stops it from outside, and has the shell end
# it with kill %1 (the shell then owns the terminal again, so the program is in the
# background when it is continued). A shell of its own around the program, which outlives
# SIGTERM, writes the program's status.
shows() { tm capture-pane -p -t "$pane" | grep -q -- "$1"; }
stop_then_end() {
    local name=$1 ready=$2
    shift 2
    rm -f "$work/pid" "$work/status" "$work/after"
    printf 'cd %q\nexec bash --norc --noprofile -i\n' "$work" >"$work/$name.sh"
    start_pane "$name" "$work/$name.sh"
    local run="stty -g >before; bash -c 'trap : TERM; echo \$\$ >pid; \"\$@\"; echo \$? >status'"
    tm send-keys -t "$pane" -l "$run program $(printf '%q ' "$@")"
    tm send-keys -t "$pane" Enter
    wait_until shows "$ready" || fail "$name did not start"
    kill -s TSTP -- "-$(cat "$work/pid")"
    wait_until shows Stopped || fail "SIGTSTP did not stop $name"
    # The shell sees the stop of the shell around the program; the program's own stop comes
    # once it has given the terminal back.
    local program
    program=$(pgrep -P "$(cat "$work/pid")")
    stopped() { grep -q '^State:.*T' "/proc/$program/status"; }
    wait_until stopped || fail "$name did not stop"
    tm send-keys -t "$pane" 'kill %1' Enter
    wait_until written "$work/status" || fail "$name did not end after kill %1"
    [ "$(cat "$work/status")" = 143 ] ||
        fail "$name: status $(cat "$work/status") after kill %1, not 143 (SIGTERM)"
    tm send-keys -t "$pane" 'stty -g >after' Enter
    wait_until written "$work/after" || fail "the shell did not go on after $name"
    cmp -s "$work/before" "$work/after" || fail "$name changed the terminal's settings"
    tm kill-session -t "$name"
}

stop_then_end designer 'CUSTOMER RECORD' "$kovrix" FORM
stop_then_end converter 'Please enter filename' "$trellamo"
stop_then_end fill 'Customer number' "$scrkit" fill FORM

# Two records keyed into the form drawn on the terminal, then SIGTERM.
cat >"$work/records.sh" <<SCRIPT
cd "$work"
bash -c 'echo \$\$ >fill_pid; exec "$scrkit" fill --repeat FORM'
echo \$? >fill_status
exec sleep 600
SCRIPT
start_pane records "$work/records.sh"
wait_until written "$work/fill_pid" || fail "scrkit fill did not start"
wait_until raw_mode || fail "scrkit fill did not take raw mode"
expect_row 6 '║  Name    : ______________________________                                    ║'
for name in Ann Bob; do
    tm send-keys -t "$pane" Tab Tab Tab Tab "$name" F10
    # The form comes back empty for the next record.
    expect_row 6 '║  Name    : ______________________________                                    ║'
done
kill -s TERM "$(cat "$work/fill_pid")"
shown() { tm capture-pane -p -t "$pane" | grep -q "\"Name\":\"$1\""; }
wait_until shown Ann || fail "the first record was not written"
wait_until shown Bob || fail "the second record was not written"
wait_until written "$work/fill_status" || fail "scrkit fill did not end"
[ "$(cat "$work/fill_status")" = 143 ] || fail "fill: status $(cat "$work/fill_status")"
echo "PASS"
