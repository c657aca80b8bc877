#!/usr/bin/env bash
# kovrix in a real terminal ended from outside by SIGTERM, SIGHUP, SIGINT and SIGQUIT: the
# terminal settings are put back exactly and the status is 128 + the signal's number.
# Usage: designer_signal_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
. "$(dirname "$0")/lib.sh" kovrix-signal

blank_image "$work/TEST.SCR"

# Running once the terminal is in raw mode (no echo) and the cursor shown.
running() { written "$work/pid" && display_is '#{cursor_flag}' 1 && raw_mode; }

for signal in TERM HUP INT QUIT; do
    rm -f "$work/pid" "$work/status" "$work/after"
    cat >"$work/run.sh" <<SCRIPT
cd "$work"
stty -g >before
bash -c 'echo \$\$ >pid; exec "$kovrix" TEST'
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT
    start_pane "$signal" "$work/run.sh"
    wait_until running
    kill -s "$signal" "$(cat "$work/pid")"
    wait_until written "$work/after" || fail "SIG$signal did not end kovrix"
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$work/status")" = "$expected" ] ||
        fail "SIG$signal: status $(cat "$work/status"), expected $expected"
    cmp -s "$work/before" "$work/after" || fail "SIG$signal: terminal settings changed"
    tm kill-session -t "$signal"
done
echo "PASS"
