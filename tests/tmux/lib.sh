# Shared by the terminal tests in tmux (sourced, not run): a private tmux server, a scratch
# directory removed at the end, and waits for what the terminal shows.
#
#   . "$(dirname "$0")/lib.sh" NAME
#
# skips the test (exit 77) without tmux, makes $work, and runs tmux on a socket of its own
# named after NAME. The functions take their pane from $pane; set it after start_pane or
# assign it to look at another one.

if ! command -v tmux >/dev/null; then
    echo "tmux is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
socket="$1-$$"
pane=""

tm() { tmux -L "$socket" -f /dev/null "$@"; }

cleanup() {
    tm kill-server 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Ends the test as failed, with what the pane shows, if there is one.
fail() {
    echo "FAIL: $*"
    [ -n "$pane" ] && tm capture-pane -p -t "$pane" 2>/dev/null | sed 's/^/| /'
    exit 1
}

# Runs the command until it succeeds, for up to 5 s; fails when it never does.
wait_until() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# A new tmux session of 80 x 25 cells running the shell script; it becomes $pane.
start_pane() {
    tm new-session -d -s "$1" -x 80 -y 25 "bash $2" || fail "tmux did not start"
    pane=$1
}

# Row n (1 = top) as the pane shows it, without blanks at its end.
row() { tm capture-pane -p -t "$pane" -S "$(($1 - 1))" -E "$(($1 - 1))" | sed 's/ *$//'; }

# Row n with its colours, as SGR sequences.
row_with_colours() { tm capture-pane -p -e -t "$pane" -S "$(($1 - 1))" -E "$(($1 - 1))"; }

row_is() { [ "$(row "$1")" = "$2" ]; }

expect_row() {
    wait_until row_is "$1" "$2" || fail "row $1 is '$(row "$1")', expected '$2'"
}

display_is() { [ "$(tm display -p -t "$pane" "$1")" = "$2" ]; }

# Waits for a tmux format (#{cursor_x} ...) to show the text.
expect_display() {
    wait_until display_is "$1" "$2" ||
        fail "$1 is '$(tm display -p -t "$pane" "$1")', expected '$2'"
}

# Waits for the terminal's cursor to stand at row, column (both from 1).
cursor_at() { expect_display '#{cursor_x},#{cursor_y}' "$(($2 - 1)),$(($1 - 1))"; }

# True once the program in the pane has put its terminal into raw mode (no echo).
raw_mode() { ! stty -F "$(tm display -p -t "$pane" '#{pane_tty}')" -a | grep -q ' echo '; }

# True once the file exists and is not empty.
written() { [ -s "$1" ]; }

# A screen image file: the header, then 2000 cells, each the two bytes given in printf's
# escapes (default a blank in light grey on blue).
blank_image() {
    local cell=${2:-' \x17'}
    {
        printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
        printf "$cell%.0s" $(seq 2000)
    } >"$1"
}

# The 25 rows of the example form's text as a terminal shows them (no blanks at line ends).
form_text() {
    local source_text
    source_text=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../examples/form.txt
    awk '/^TEXT$/ { on = 1; next } /^COLOURS$/ { on = 0 } on' "$source_text" |
        head -n 25 | sed 's/ *$//' >"$1"
    while [ "$(wc -l <"$1")" -lt 25 ]; do echo >>"$1"; done
}

# Every entry below a directory with its size and checksum, one a line; compared before and
# after a run to show that nothing appeared, vanished or changed.
listing() {
    (cd "$1" && find . -mindepth 1 -printf '%p %y %s\n' | sort && find . -type f -exec md5sum {} + | sort)
}
