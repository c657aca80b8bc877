#!/usr/bin/env bash
# kovrix in a real terminal: the cursor keys, Home and End as the terminal sends them move the
# cursor, Esc ends the program, and the terminal settings are exactly as before.
# Usage: designer_keys_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
. "$(dirname "$0")/lib.sh" kovrix-keys

blank_image "$work/TEST.SCR"

cat >"$work/run.sh" <<SCRIPT
cd "$work"
stty -g >before
printf 'starting'
"$kovrix" TEST
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT

start_pane keys "$work/run.sh"

# The screen is drawn once the shell's text has been cleared away.
no_start_text() { ! tm capture-pane -p -t "$pane" | grep -q starting; }
wait_until no_start_text
cursor_at 1 1
expect_display '#{cursor_flag}' 1

tm send-keys -t keys Right Right Right Down Down
cursor_at 3 4
tm send-keys -t keys Left
cursor_at 3 3
tm send-keys -t keys Up Up Up
cursor_at 1 3
tm send-keys -t keys End
cursor_at 24 80
tm send-keys -t keys Down Right
tm send-keys -t keys Left
cursor_at 24 79
tm send-keys -t keys Home
cursor_at 1 1
tm send-keys -t keys Left Up
# Other forms terminals send: SS3 for the cursor keys, CSI 1 ~ / 4 ~, Shift+Right.
tm send-keys -t keys -H 1b 4f 42 1b 4f 43 1b 5b 31 3b 32 43
cursor_at 2 3
tm send-keys -t keys -H 1b 5b 34 7e
cursor_at 24 80
tm send-keys -t keys -H 1b 5b 31 7e
cursor_at 1 1
# Ctrl+Down is no key of the designer; a letter does nothing.
tm send-keys -t keys C-Down a
tm send-keys -t keys Down
cursor_at 2 1

tm send-keys -t keys Escape
ended() { written "$work/status" && written "$work/after"; }
wait_until ended || fail "kovrix did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"
echo "PASS"
