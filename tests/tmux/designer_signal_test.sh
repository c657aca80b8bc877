#!/usr/bin/env bash
# kovrix in a real terminal ended from outside by SIGTERM, SIGHUP, SIGINT and SIGQUIT: the
# terminal settings are put back exactly and the status is 128 + the signal's number.
# Usage: designer_signal_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
socket="kovrix-signal-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

{
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    printf ' \x17%.0s' $(seq 2000)
} >"$work/TEST.SCR"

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
    tm new-session -d -s "$signal" -x 80 -y 25 "bash $work/run.sh" || fail "tmux did not start"
    # Running once the terminal is in raw mode (no echo).
    for _ in $(seq 100); do
        [ -s "$work/pid" ] && tm display -p -t "$signal" '#{cursor_flag}' | grep -q 1 &&
            ! stty -F "$(tm display -p -t "$signal" '#{pane_tty}')" -a | grep -q ' echo ' && break
        sleep 0.05
    done
    kill -s "$signal" "$(cat "$work/pid")"
    for _ in $(seq 100); do
        [ -s "$work/after" ] && break
        sleep 0.05
    done
    [ -s "$work/after" ] || fail "SIG$signal did not end kovrix"
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$work/status")" = "$expected" ] ||
        fail "SIG$signal: status $(cat "$work/status"), expected $expected"
    cmp -s "$work/before" "$work/after" || fail "SIG$signal: terminal settings changed"
    tm kill-session -t "$signal"
done
echo "PASS"
