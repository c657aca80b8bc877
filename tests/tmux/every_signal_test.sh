#!/usr/bin/env bash
# kovrix in a real terminal ended from outside by each signal whose default ends a process,
# beyond the four of designer_signal_test.sh: it ends as SIGTERM ends it (status 128 + the
# number). A fault signal (SIGSEGV and the like) takes its default action after the terminal
# is put back; a sanitizer build leaves those to the sanitizer, and they are not tried there.
# Every time the terminal settings are exactly as before and no file changed or appeared.
# Usage: every_signal_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
. "$(dirname "$0")/lib.sh" every-signal

mkdir "$work/files"
blank_image "$work/files/TEST.SCR"
printf 'Z%.0s' $(seq 180) >"$work/files/TEST.DEF"

signals=(USR1 USR2 ALRM VTALRM PROF XCPU IO PWR STKFLT RTMIN RTMIN+1 RTMAX-1 RTMAX)
grep -qs '^SANITIZE:BOOL=ON' "$3/CMakeCache.txt" || signals+=(SEGV BUS FPE ILL TRAP SYS ABRT)

running() { written "$work/pid" && display_is '#{cursor_flag}' 1 && raw_mode; }
for signal in "${signals[@]}"; do
    rm -f "$work/pid" "$work/status" "$work/before" "$work/after"
    listing "$work/files" >"$work/files.before"
    cat >"$work/run.sh" <<SCRIPT
cd "$work/files"
ulimit -c 0
stty -g >../before
bash -c 'echo \$\$ >../pid; exec "$kovrix" TEST'
echo \$? >../status
stty -g >../after
exec sleep 600
SCRIPT
    start_pane "case${signal//[+-]/_}" "$work/run.sh"
    wait_until running || fail "SIG$signal: kovrix did not start"
    kill -s "$signal" "$(cat "$work/pid")"
    wait_until written "$work/after" || fail "SIG$signal did not end kovrix"
    expected=$((128 + $(kill -l "$signal")))
    [ "$(cat "$work/status")" = "$expected" ] ||
        fail "SIG$signal: status $(cat "$work/status"), expected $expected"
    cmp -s "$work/before" "$work/after" ||
        fail "SIG$signal: terminal settings $(cat "$work/before") became $(cat "$work/after")"
    listing "$work/files" | diff "$work/files.before" - || fail "SIG$signal: the files changed"
    tm kill-session -t "$pane"
done
echo "PASS"
