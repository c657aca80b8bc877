#!/usr/bin/env bash
# Bytes written to the terminal per refresh, ours against ncurses, for the same screens and the
# same changes: builds bench_refresh and ncurses_refresh, runs both, prints a table.
# ncurses' counts are all it writes for a step: it ends every update that draws cells by setting
# the attributes back to normal (27 bytes here). Its start-up (modes, alternate screen, clear)
# and ours (one clear) are shown apart from the first screen.
# Usage: bench/refresh_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target bench_refresh -j8 >/dev/null
if ! cmake --build "$build" --target ncurses_refresh -j8 >/dev/null 2>&1; then
    echo "ncurses_refresh cannot be built: is ncursesw (libncurses-dev) installed?" >&2
    exit 1
fi

ours=$("$build/bench/bench_refresh" --tsv)
theirs=$("$build/bench/ncurses_refresh" --tsv)

# ncurses draws with 16 colours (xterm-256color); ours is shown for a 16-colour terminal without
# and with REP, and for a 24-bit one without REP.
awk -F'\t' '
    FNR == 1 { file++ }
    file == 1 { bytes[$1 FS $2 FS $3] = $4; next }
    {
        key = $2 FS $3
        if (!(key in seen)) { seen[key] = 1; order[++steps] = key }
        ncurses[key] = $4
    }
    function ratio(a, b) { return b == 0 ? (a == 0 ? "1.00" : "-") : sprintf("%.2f", a / b) }
    END {
        printf "%-14s %-18s %8s %8s %6s %8s %6s %8s\n", "screen", "step", "ncurses", "ours",
               "ratio", "ours+REP", "ratio", "24-bit"
        worst = 0
        for (i = 1; i <= steps; i++) {
            split(order[i], part, FS)
            n = ncurses[order[i]]
            a = bytes["16 colour" FS order[i]]
            r = bytes["16 colour, REP" FS order[i]]
            t = bytes["24-bit" FS order[i]]
            if (part[1] != previous && i > 1) print ""
            previous = part[1]
            printf "%-14s %-18s %8d %8d %6s %8d %6s %8d\n", part[1], part[2], n, a, ratio(a, n),
                   r, ratio(r, n), t
            if (part[2] != "start-up" && a > n) larger = larger "\n  " part[1] ", " part[2]
        }
        if (larger != "") print "\nours is larger than ncurses for:" larger
        else print "\nours is no larger than ncurses for any change"
    }
' <(echo "$ours") <(echo "$theirs")
