#!/usr/bin/env bash
# kovrix and trellamo in a real terminal, ended from outside while they show a box, while the
# user stretches a field and while a line is typed: SIGTERM, SIGHUP and SIGINT each end the
# program with status 128 + the signal's number and the terminal settings exactly as before.
# A terminal closed under the program ends it too. Every time no file is written, changed or
# left behind half-done.
# Usage: signals_during_input_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
trellamo=$(realpath "$2")
. "$(dirname "$0")/lib.sh" signals-input

# The files the programs could write over: an old definitions file and an old image.
mkdir "$work/files"
blank_image "$work/files/TEST.SCR"
printf 'Z%.0s' $(seq 180) >"$work/files/TEST.DEF"
printf '\x07\x1e%.0s' $(seq 2000) >"$work/files/DUMP.DMP"
printf 'o%.0s' $(seq 4007) >"$work/files/DUMP.SCR"

# Runs the program in the files' directory and notes its pid, its status and the terminal's
# settings before and after. The first argument says what a hang-up does to the wrapper:
# "-" the usual, "survive" nothing (a trap, which the program does not inherit), "nohup"
# nothing, and the program starts with it ignored, as nohup leaves it (and keeps it so).
cat >"$work/wrap.sh" <<SCRIPT
case "\$1" in
survive) trap : HUP ;;
nohup) trap '' HUP ;;
esac
shift
cd "$work/files"
stty -g >../before
bash -c 'echo \$\$ >../pid; exec "\$@"' program "\$@"
echo \$? >../status
stty -g >../after 2>/dev/null
SCRIPT

cases=0
# Starts a pane running the command through the wrapper; the pane is ready once the program
# has put the terminal into raw mode. The first argument is "signal" (the pane stays open
# after the program), "close" or "close-nohup" (the pane is to be closed under it).
start_program() {
    local use=$1
    shift
    rm -f "$work/pid" "$work/status" "$work/before" "$work/after"
    listing "$work/files" >"$work/files.before"
    printf -v command '%q ' "$@"
    case $use in
    signal) echo "bash '$work/wrap.sh' - $command; exec sleep 600" >"$work/run.sh" ;;
    close) echo "bash '$work/wrap.sh' survive $command; true" >"$work/run.sh" ;;
    close-nohup) echo "bash '$work/wrap.sh' nohup $command; true" >"$work/run.sh" ;;
    esac
    cases=$((cases + 1))
    start_pane "case$cases" "$work/run.sh"
    running() { written "$work/pid" && raw_mode; }
    wait_until running || fail "the program did not start"
}

# No entry of the files' directory appeared, vanished or changed.
files_untouched() {
    listing "$work/files" >"$work/files.after"
    diff "$work/files.before" "$work/files.after" || fail "$1: the files changed"
}

prompt_row=19
prompt_text='         ║ Use Left, Right to highlight, Enter to accept, Esc to abort. ║'
default_text='                       ║ Default value for field (if any): ║'

# The states in which the signal comes; each drives the program there from its start.
stretching() {
    tm send-keys -t "$pane" M-f
    expect_row $prompt_row "$prompt_text"
    tm send-keys -t "$pane" Right Right
    cursor_at 1 3
}
yes_no_box() {
    tm send-keys -t "$pane" M-f
    expect_row $prompt_row "$prompt_text"
    tm send-keys -t "$pane" Right Enter
    expect_row 6 "$default_text"
    tm send-keys -t "$pane" Enter
    expect_row 6 '                    ║ Is the field necessary to complete?    ║'
}
message_box() {
    tm send-keys -t "$pane" M-f
    expect_row $prompt_row "$prompt_text"
    tm send-keys -t "$pane" Right
    cursor_at 1 2
    tm send-keys -t "$pane" Escape
    expect_row 6 '                          ║ Field Designation aborted. ║'
}
default_value_typed() {
    tm send-keys -t "$pane" M-f
    expect_row $prompt_row "$prompt_text"
    tm send-keys -t "$pane" Enter
    expect_row 6 "$default_text"
    tm send-keys -t "$pane" S m i
    expect_row 7 "                       ║ Smi$(printf '%31s' '')║"
}
designer_name_typed() {
    expect_row 10 'Please enter name of file [.SCR]:'
    tm send-keys -t "$pane" T E
    expect_row 10 'Please enter name of file [.SCR]:TE'
}
converter_name_typed() {
    expect_row 1 'Please enter filename to be displayed:'
    tm send-keys -t "$pane" D U
    expect_row 1 'Please enter filename to be displayed: DU'
}

# Signals sent from outside.
for signal in TERM HUP INT; do
    number=$(kill -l "$signal")
    for state in stretching yes_no_box message_box default_value_typed designer_name_typed \
        converter_name_typed; do
        what="SIG$signal while $state"
        case $state in
        designer_name_typed) start_program signal "$kovrix" ;;
        converter_name_typed) start_program signal "$trellamo" ;;
        *) start_program signal "$kovrix" TEST ;;
        esac
        $state
        kill -s "$signal" "$(cat "$work/pid")"
        wait_until written "$work/after" || fail "$what: the program did not end"
        [ "$(cat "$work/status")" = $((128 + number)) ] ||
            fail "$what: status $(cat "$work/status"), expected $((128 + number))"
        cmp -s "$work/before" "$work/after" ||
            fail "$what: terminal settings $(cat "$work/before") became $(cat "$work/after")"
        files_untouched "$what"
        tm kill-session -t "$pane"
    done
done

# Closing the terminal: the program's input ends, and SIGHUP may reach it first; it ends
# either way (its status depends on which came first).
gone() { ! kill -0 "$1" 2>/dev/null; }
close_terminal() { # what
    local pid
    pid=$(cat "$work/pid")
    tm kill-window -t "$pane"
    pane=""
    wait_until gone "$pid" || fail "$1: the program still runs after the terminal closed"
    wait_until written "$work/status" || fail "$1: the wrapper saw no end"
    files_untouched "$1"
}
start_program close "$kovrix" TEST
yes_no_box
close_terminal "closing while the yes/no box is shown"

start_program close "$trellamo"
converter_name_typed
close_terminal "closing while the dump's name is typed"

# With the hang-up ignored the program learns of the closing from its input alone.
start_program close-nohup "$kovrix" TEST
default_value_typed
close_terminal "closing under nohup while a default value is typed"

start_program close-nohup "$kovrix" TEST
stretching
close_terminal "closing under nohup while a field is stretched"
echo "PASS"
