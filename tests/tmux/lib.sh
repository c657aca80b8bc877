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

# The 16 colours of the text display as the RGB a true-colour terminal is given.
PALETTE=('0;0;0' '0;0;170' '0;170;0' '0;170;170' '170;0;0' '170;0;170' '170;85;0' '170;170;170'
    '85;85;85' '85;85;255' '85;255;85' '85;255;255' '255;85;85' '255;85;255' '255;255;85'
    '255;255;255')

# Reads row n with its colours into shown_char, shown_fg and shown_bg, indexed by column
# from 1: a character (UTF-8 bytes), and each colour as the RGB of its SGR sequence or
# "default". Needs the program started with COLORTERM=truecolor.
read_colours() {
    local line i=0 col=0 c end params
    line=$(tm capture-pane -p -e -N -t "$pane" -S "$(($1 - 1))" -E "$(($1 - 1))")
    shown_char=() shown_fg=() shown_bg=()
    local LC_ALL=C fg=default bg=default
    while [ "$i" -lt "${#line}" ]; do
        c=${line:i:1}
        if [ "$c" = $'\e' ] && [ "${line:i+1:1}" = '[' ]; then
            params=${line:i+2}
            params=${params%%m*}
            i=$((i + 3 + ${#params}))
            local -a p
            IFS=';' read -ra p <<<"$params"
            [ "${#p[@]}" -eq 0 ] && p=(0)
            local k=0
            while [ "$k" -lt "${#p[@]}" ]; do
                case "${p[k]}" in
                '' | 0) fg=default bg=default ;;
                39) fg=default ;;
                49) bg=default ;;
                38) fg="${p[k + 2]};${p[k + 3]};${p[k + 4]}" k=$((k + 4)) ;;
                48) bg="${p[k + 2]};${p[k + 3]};${p[k + 4]}" k=$((k + 4)) ;;
                esac
                k=$((k + 1))
            done
            continue
        fi
        case "$c" in
        [$'\x80'-$'\xbf']) shown_char[col]+=$c ;; # the rest of a UTF-8 character
        *)
            col=$((col + 1))
            shown_char[col]=$c shown_fg[col]=$fg shown_bg[col]=$bg
            ;;
        esac
        i=$((i + 1))
    done
    end=$col
    for ((col = end + 1; col <= 80; col++)); do
        shown_char[col]=' ' shown_fg[col]=$fg shown_bg[col]=$bg
    done
}

# True when columns first to last of row n show foreground fg on background bg (colour
# numbers); fg "-" does not look at the foreground (a blank's cannot be seen).
colours_are() {
    local n=$1 first=$2 last=$3 fg=$4 bg=$5 col
    read_colours "$n"
    for ((col = first; col <= last; col++)); do
        [ "$fg" = - ] || [ "${shown_fg[col]}" = "${PALETTE[fg]}" ] || return 1
        [ "${shown_bg[col]}" = "${PALETTE[bg]}" ] || return 1
    done
}

expect_colours() {
    wait_until colours_are "$@" && return 0
    read_colours "$1"
    local col report=""
    for ((col = $2; col <= $3; col++)); do
        report+=" $col:'${shown_char[col]}' ${shown_fg[col]} on ${shown_bg[col]};"
    done
    fail "row $1, columns $2 to $3 are not $4 on $5:$report"
}
