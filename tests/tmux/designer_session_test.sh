#!/usr/bin/env bash
# A user's whole session with kovrix in a real terminal: two fields designated with Alt+F as
# the terminal sends it, stretched, given a default value and the two answers, an overlapping
# third refused, then Esc. Each box shows where and as it should, the fields are painted in
# their colours, the definitions file holds exactly the two records, and the terminal
# settings are as before.
# Usage: designer_session_test.sh KOVRIX TRELLAMO BUILD_DIR
set -u
kovrix=$(realpath "$1")
. "$(dirname "$0")/lib.sh" kovrix-session

BLUE=1 RED=4 MAGENTA=5 BROWN=6 LIGHT_GREY=7

# The form: blanks in light grey on blue; on row 5 a label and ten underscores, on row 16 a
# label and five dots in yellow on red.
chars=() attrs=()
for ((i = 0; i < 2000; i++)); do chars[i]=20 attrs[i]=17; done
put() { # row col text attribute
    local k
    for ((k = 0; k < ${#3}; k++)); do
        local at=$((($1 - 1) * 80 + $2 - 1 + k))
        chars[at]=$(printf '%02x' "'${3:k:1}") attrs[at]=$4
    done
}
put 5 5 'Customer name:' 1e
put 5 20 '__________' 17
put 16 20 'Amount:' 1e
put 16 30 '.....' 4e
mkdir "$work/files"
{
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    for ((i = 0; i < 2000; i++)); do printf "\\x${chars[i]}\\x${attrs[i]}"; done
} >"$work/files/TEST.SCR"
cp "$work/files/TEST.SCR" "$work/original.scr"

cat >"$work/run.sh" <<SCRIPT
cd "$work/files"
stty -g >../before
COLORTERM=truecolor "$kovrix" TEST
echo \$? >../status
stty -g >../after
exec sleep 600
SCRIPT
start_pane session "$work/run.sh"

frame() { # left-blanks inner-width: a frame's top, middle, bottom line pieces
    top="$(printf '%*s' "$1" '')╔$(printf '═%.0s' $(seq "$2"))╗"
    bottom="$(printf '%*s' "$1" '')╚$(printf '═%.0s' $(seq "$2"))╝"
}

row5='    Customer name: __________'
row16='                   Amount:   .....'
expect_row 5 "$row5"
expect_row 16 "$row16"
cursor_at 1 1

# The first field: row 5, column 20. Alt+F comes from the terminal as ESC f.
tm send-keys -t session Down Down Down Down
for _ in $(seq 19); do tm send-keys -t session Right; done
cursor_at 5 20
tm send-keys -t session -H 1b 66
# The cursor is on row 5, so the prompt box takes rows 18 to 20, columns 10 to 73.
frame 9 62
expect_row 18 "$top"
expect_row 19 '         ║ Use Left, Right to highlight, Enter to accept, Esc to abort. ║'
expect_row 20 "$bottom"
expect_colours 19 10 73 $LIGHT_GREY $RED
cursor_at 5 20
# Light grey on blue highlighted is blue on light grey; the next cell is not yet.
expect_colours 5 20 20 $BLUE $LIGHT_GREY
expect_colours 5 21 29 $LIGHT_GREY $BLUE

# Stretched one cell too far, then back: the cell left again has its colours back.
for _ in $(seq 10); do tm send-keys -t session Right; done
cursor_at 5 30
tm send-keys -t session Left
cursor_at 5 29
expect_colours 5 20 29 $BLUE $LIGHT_GREY
expect_colours 5 30 30 - $BLUE
expect_row 5 "$row5"

tm send-keys -t session Enter
# The default value box: rows 5 to 8, columns 24 to 60, light grey on blue; the field is
# painted on the screen beside it (the box covers the rest of it).
frame 23 35
expect_row 6 '                       ║ Default value for field (if any): ║'
expect_row 7 "                       ║$(printf '%35s' '')║"
expect_row 8 "$bottom"
expect_row 5 "    Customer name: ____╔$(printf '═%.0s' $(seq 35))╗"
expect_colours 6 24 60 $LIGHT_GREY $BLUE
expect_colours 5 20 23 $BLUE $BROWN
expect_row 18 ''
expect_row 19 ''
cursor_at 7 26
tm send-keys -t session S m i t h
expect_row 7 "                       ║ Smith$(printf '%29s' '')║"
cursor_at 7 31
tm send-keys -t session Enter

# The two questions, red boxes on rows 5 to 7; a key other than Y or N does nothing.
expect_row 6 '                    ║ Is the field necessary to complete?    ║'
expect_colours 6 21 62 $LIGHT_GREY $RED
cursor_at 6 60
tm send-keys -t session x Enter
sleep 0.2
expect_row 6 '                    ║ Is the field necessary to complete?    ║'
tm send-keys -t session y
expect_row 6 '                        ║ Is the field a numeric one?    ║'
cursor_at 6 56
tm send-keys -t session N

# Back on the design screen: the field in its field colours (light grey on blue becomes blue
# on brown), the cursor just right of it.
expect_row 6 ''
expect_row 5 "$row5"
expect_colours 5 20 29 $BLUE $BROWN
expect_colours 5 19 19 - $BLUE
expect_colours 5 30 30 - $BLUE
cursor_at 5 30

# The second field: row 16, column 30, five cells of yellow on red.
for _ in $(seq 11); do tm send-keys -t session Down; done
cursor_at 16 30
tm send-keys -t session M-f
# From row 15 on, the prompt box moves to rows 5 to 7.
expect_row 6 '         ║ Use Left, Right to highlight, Enter to accept, Esc to abort. ║'
expect_row 18 ''
expect_colours 16 30 30 $RED $BROWN
for _ in $(seq 4); do tm send-keys -t session Right; done
cursor_at 16 34
expect_colours 16 30 34 $RED $BROWN
tm send-keys -t session Enter
expect_row 6 '                       ║ Default value for field (if any): ║'
tm send-keys -t session Enter
expect_row 6 '                    ║ Is the field necessary to complete?    ║'
tm send-keys -t session n
expect_row 6 '                        ║ Is the field a numeric one?    ║'
tm send-keys -t session Y
expect_row 6 ''
expect_row 16 "$row16"
# Yellow on red painted is red on magenta.
expect_colours 16 30 34 $RED $MAGENTA
cursor_at 16 35

# A field starting right beside the second is refused with a message box; any key closes it.
tm send-keys -t session M-f
frame 17 46
expect_row 5 "${row5:0:17}${top:17}"
expect_row 6 '                 ║ Overlapping field -- Fields can not overlap. ║'
expect_row 7 "$bottom"
expect_colours 6 18 65 $LIGHT_GREY $RED
cursor_at 6 65
tm send-keys -t session Space
expect_row 6 ''
expect_row 5 "$row5"
cursor_at 16 35
expect_colours 16 30 34 $RED $MAGENTA
expect_colours 5 20 29 $BLUE $BROWN

tm send-keys -t session Escape
wait_until written "$work/after" || fail "kovrix did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" ||
    fail "terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"

# Two records of 90 bytes: column, row, length, numeric flag, necessary flag (little-endian
# words), then the default value filled with blanks to 80 bytes.
{
    printf '\x14\x00\x05\x00\x0a\x00\x00\x00\xff\xff'
    printf 'Smith%75s' ''
    printf '\x1e\x00\x10\x00\x05\x00\xff\xff\x00\x00'
    printf '%80s' ''
} >"$work/expected.def"
cmp "$work/expected.def" "$work/files/TEST.DEF" || {
    od -A d -t x1 "$work/files/TEST.DEF" | head -20
    fail "TEST.DEF does not hold the two records"
}
cmp -s "$work/original.scr" "$work/files/TEST.SCR" || fail "TEST.SCR was changed"
[ "$(ls -A "$work/files" | tr '\n' ' ')" = 'TEST.DEF TEST.SCR ' ] ||
    fail "other files were left: $(ls -A "$work/files")"
echo "PASS"
