#!/usr/bin/env bash
# Both programs with the keyboard a real terminal and another stream spoilt: standard output
# a pipe whose reader has gone, standard input closed, and a file size limit below the file
# to be saved. Each ends with the status a sound run has (or "Disk full", 1, for the limit),
# the terminal settings exactly as before, the old files as they were unless replaced whole,
# and no temporary file left.
# Usage: terminal_streams_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
. "$(dirname "$0")/lib.sh" terminal-streams

mkdir "$work/files" "$work/sound"
cp "$3/FORM.DMP" "$work/files/"
(cd "$work/files" && "$trellamo" FORM.DMP >/dev/null && cp FORM.SCR ../sound/) ||
    fail "no example image"
printf 'o%.0s' $(seq 4007) >"$work/files/FORM.SCR"
printf 'Z%.0s' $(seq 1800) >"$work/files/FORM.DEF"

# Runs the shell command in the files' directory on a new pane, noting the status of the
# command's first part and the terminal's settings before and after.
cases=0
start_command() {
    rm -f "$work/status" "$work/before" "$work/after"
    listing "$work/files" >"$work/files.before"
    cat >"$work/run.sh" <<SCRIPT
cd "$work/files"
stty -g >../before
$1
echo \${PIPESTATUS[0]} >../status
stty -g >../after
exec sleep 600
SCRIPT
    cases=$((cases + 1))
    start_pane "case$cases" "$work/run.sh"
}

# Waits for the end; checks the status, the settings and that no temporary file is left.
expect_end() { # what status
    wait_until written "$work/after" || fail "$1: the program did not end"
    [ "$(cat "$work/status")" = "$2" ] || fail "$1: status $(cat "$work/status"), expected $2"
    cmp -s "$work/before" "$work/after" ||
        fail "$1: terminal settings $(cat "$work/before") became $(cat "$work/after")"
    [ -z "$(find "$work/files" -name '.*.??????')" ] || fail "$1: a temporary file was left"
    tm kill-session -t "$pane"
}
files_untouched() {
    listing "$work/files" | diff "$work/files.before" - || fail "$1: the files changed"
}

# The reader of standard output is gone before the first write.
start_command "{ sleep 0.5; exec \"$trellamo\" FORM.DMP; } | true"
expect_end "trellamo | true" 0
cmp -s "$work/files/FORM.SCR" "$work/sound/FORM.SCR" || fail "trellamo | true: image not saved"

# A closed standard input ends the designer as an empty pipe does.
start_command "\"$kovrix\" FORM </dev/null"
wait_until written "$work/after" || fail "kovrix FORM </dev/null did not end"
empty_input_status=$(cat "$work/status")
expect_end "kovrix FORM </dev/null" "$empty_input_status"
files_untouched "kovrix FORM </dev/null"
start_command "\"$kovrix\" FORM <&-"
expect_end "kovrix FORM <&-" "$empty_input_status"
files_untouched "kovrix FORM <&-"

# Beyond the size limit: "Disk full" after the save; a key closes the report once it has
# waited the pause in which keys are dropped.
disk_full() { tm capture-pane -p -t "$pane" | grep -q 'Disk full in module'; }
key_taken() { tm send-keys -t "$pane" x && sleep 0.2 && written "$work/after"; }
start_command "(ulimit -f 1; exec \"$trellamo\" FORM.DMP)"
wait_until disk_full || fail "trellamo under ulimit -f 1: no Disk full report"
wait_until key_taken
expect_end "trellamo under ulimit -f 1" 1
files_untouched "trellamo under ulimit -f 1"

start_command "(ulimit -f 1; exec \"$kovrix\" FORM)"
wait_until raw_mode || fail "kovrix under ulimit -f 1 did not start"
prompt_shown() { tm capture-pane -p -t "$pane" | grep -q 'Use Left, Right to highlight'; }
for row in $(seq 12); do
    tm send-keys -t "$pane" M-f
    wait_until prompt_shown || fail "kovrix under ulimit -f 1: no prompt for field $row"
    tm send-keys -t "$pane" Enter Enter n n Down
    cursor_at $((row + 1)) $((row + 1)) # after a field the cursor stands right of it
done
tm send-keys -t "$pane" Escape
wait_until disk_full || fail "kovrix under ulimit -f 1: no Disk full report"
wait_until key_taken
expect_end "kovrix under ulimit -f 1" 1
files_untouched "kovrix under ulimit -f 1"
echo "PASS"
