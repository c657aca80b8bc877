#!/bin/sh
# Records what grep and gcc print in colour, the samples the make tests read back as text
# drawings: run from this directory, with the real grep and gcc, in a bare environment (no
# GREP_COLORS, no GCC_COLORS) so that each program uses its own default colours.
set -eu
run() { env -i PATH=/usr/bin:/bin "$@"; }
run LC_ALL=C grep --color=always -n -C1 -e Baker -e 'since 202[03]' members.txt /dev/null \
    >grep_color.txt || true
run LC_ALL=C gcc -fdiagnostics-color=always -Wall -c total.c -o /dev/null \
    2>gcc_color.txt || true
run LC_ALL=C.UTF-8 gcc -fdiagnostics-color=always -Wall -c total.c -o /dev/null \
    2>gcc_color_utf8.txt || true
