#!/usr/bin/env bash
# A terminal smaller than 80 x 24: kovrix shows only a centred notice with the real size,
# keys still act, and the whole screen comes back once the terminal is large enough; at
# exactly 80 x 24 rows 1 to 24 show without the notice. trellamo on a small terminal leaves
# the notice, not a clipped screen, and a failure report below it once the program ends.
# Usage: small_terminal_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
build=$(realpath "$3")
. "$(dirname "$0")/lib.sh" small-terminal

cp "$build/FORM.DMP" "$work/FORM.DMP" || fail "the build makes FORM.DMP"
(cd "$work" && "$trellamo" FORM.DMP >/dev/null) || fail "trellamo did not convert the form"
form_text "$work/expected"

cat >"$work/run.sh" <<SCRIPT
cd "$work"
stty -g >before
"$kovrix" FORM
echo \$? >status
stty -g >after
exec sleep 600
SCRIPT
tm new-session -d -s small -x 60 -y 20 "bash $work/run.sh" || fail "tmux did not start"
pane=small

shown_lines() { tm capture-pane -p -t "$pane" | grep -v '^ *$'; }
shows_only() { [ "$(shown_lines)" = "$1" ]; }
notice_60x20=$'        kovrix needs a terminal of at least 80 × 24;\n                    this one is 60 × 20'
wait_until shows_only "$notice_60x20" || fail "no notice at 60 x 20: '$(shown_lines)'"

# Keys act while the notice is shown: to row 4, column 22, then a field of eight cells.
wait_until raw_mode || fail "kovrix did not take the terminal"
tm send-keys -t small Down Down Down
for _ in $(seq 21); do tm send-keys -t small Right; done
sleep 0.2
tm resize-window -t small -x 72 -y 30
notice_72x30='    kovrix needs a terminal of at least 80 × 24; this one is 72 × 30'
wait_until shows_only "$notice_72x30" || fail "no notice at 72 x 30: '$(shown_lines)'"

# At exactly 80 x 24 the screen is back, rows 1 to 24, with the cursor where the keys left it.
tm resize-window -t small -x 80 -y 24
for n in 1 4 22 24; do expect_row "$n" "$(sed -n "${n}p" "$work/expected")"; done
cursor_at 4 22
tm capture-pane -p -t "$pane" | grep -q 'needs a terminal' && fail "the notice stayed"

# Smaller again, then larger than the screen: the notice, then the whole screen again.
tm resize-window -t small -x 79 -y 25
wait_until shows_only '       kovrix needs a terminal of at least 80 × 24; this one is 79 × 25' ||
    fail "no notice at 79 x 25: '$(shown_lines)'"
tm resize-window -t small -x 90 -y 30
for n in 1 4 25; do expect_row "$n" "$(sed -n "${n}p" "$work/expected")"; done
cursor_at 4 22

tm send-keys -t small Escape
wait_until written "$work/status" || fail "kovrix did not end on Esc"
[ "$(cat "$work/status")" = 0 ] || fail "kovrix ended with $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "the terminal settings were not put back"

# trellamo with the dump given, in a 50 x 15 pane named after the dump; its exit status goes
# to <name>_status.
start_trellamo() {
    cat >"$work/$1.sh" <<SCRIPT
cd "$work"
"$trellamo" $2
echo \$? >$1_status
exec sleep 600
SCRIPT
    tm new-session -d -s "$1" -x 50 -y 15 "bash $work/$1.sh" || fail "tmux did not start"
    pane=$1
}

# trellamo on a small terminal ends leaving the notice.
start_trellamo convert FORM.DMP
wait_until written "$work/convert_status" || fail "trellamo did not end"
[ "$(cat "$work/convert_status")" = 0 ] || fail "trellamo ended with $(cat "$work/convert_status")"
tm capture-pane -p -t convert | grep -q '^ *trellamo needs a terminal of at least 80 × 24;$' ||
    fail "trellamo did not leave the notice"
tm capture-pane -p -t convert | grep -q '^ *this one is 50 × 15$' || fail "no size in the notice"
tm capture-pane -p -t convert | grep -q 'ACME' && fail "trellamo drew a clipped screen"

# A failure on a small terminal: after the key, the report stands below the notice.
start_trellamo missing NOPE.DMP
shows_notice() { tm capture-pane -p -t missing | grep -q 'this one is 50 × 15'; }
wait_until shows_notice || fail "no notice before the failure's key wait"
sleep 0.4
tm send-keys -t missing Enter
wait_until written "$work/missing_status" || fail "trellamo did not end after the key"
[ "$(cat "$work/missing_status")" = 1 ] || fail "trellamo ended with $(cat "$work/missing_status")"
tm capture-pane -p -t missing | grep -q '^File not found in module TRELLAMO at address ' ||
    fail "the failure report is not shown"
echo "PASS"
