#!/usr/bin/env bash
# kovrix in a real terminal: the cursor keys, Home and End as the terminal sends them move the
# cursor, Esc ends the program, and the terminal settings are exactly as before.
# Usage: designer_keys_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
socket="kovrix-keys-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    tm capture-pane -p -t keys 2>/dev/null | sed 's/^/| /'
    exit 1
}

# A screen image to work on: the header, then 2000 blank cells in light grey on blue.
{
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    printf ' \x17%.0s' $(seq 2000)
} >"$work/TEST.SCR"

cat >"$work/run.sh" <<SCRIPT
cd "$work"
stty -g >before
printf 'starting'
"$kovrix" TEST
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT

tm new-session -d -s keys -x 80 -y 25 "bash $work/run.sh" || fail "tmux did not start"

# Waits up to 5 s for the format to show the expected text.
expect_display() {
    local format=$1 expected=$2 got=""
    for _ in $(seq 100); do
        got=$(tm display -p -t keys "$format")
        [ "$got" = "$expected" ] && return 0
        sleep 0.05
    done
    fail "$format is '$got', expected '$expected'"
}

cursor_at() { expect_display '#{cursor_x},#{cursor_y}' "$1,$2"; }

# The screen is drawn once the shell's text has been cleared away.
for _ in $(seq 100); do
    tm capture-pane -p -t keys | grep -q starting || break
    sleep 0.05
done
cursor_at 0 0
expect_display '#{cursor_flag}' 1

tm send-keys -t keys Right Right Right Down Down
cursor_at 3 2
tm send-keys -t keys Left
cursor_at 2 2
tm send-keys -t keys Up Up Up
cursor_at 2 0
tm send-keys -t keys End
cursor_at 79 23
tm send-keys -t keys Down Right
tm send-keys -t keys Left
cursor_at 78 23
tm send-keys -t keys Home
cursor_at 0 0
tm send-keys -t keys Left Up
# Other forms terminals send: SS3 for the cursor keys, CSI 1 ~ / 4 ~, Shift+Right.
tm send-keys -t keys -H 1b 4f 42 1b 4f 43 1b 5b 31 3b 32 43
cursor_at 2 1
tm send-keys -t keys -H 1b 5b 34 7e
cursor_at 79 23
tm send-keys -t keys -H 1b 5b 31 7e
cursor_at 0 0
# Ctrl+Down is no key of the designer; a letter does nothing.
tm send-keys -t keys C-Down a
tm send-keys -t keys Down
cursor_at 0 1

tm send-keys -t keys Escape
for _ in $(seq 100); do
    [ -s "$work/status" ] && [ -s "$work/after" ] && break
    sleep 0.05
done
[ -s "$work/status" ] || fail "kovrix did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"
echo "PASS"
