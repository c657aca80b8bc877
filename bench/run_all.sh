#!/usr/bin/env bash
# The toolkit's figures in one run, for both programs:
#  - whole-process time of a conversion and of a scripted designer session of 1,000 keys
#    through a pipe (hyperfine, Debian package hyperfine);
#  - peak memory of each (GNU time, Debian package time);
#  - bytes written to a terminal per refresh for a full screen, a cursor move, one changed
#    cell and a message box, ours beside ncurses (bench/refresh_compare.sh, needs
#    libncurses-dev);
#  - CPU time used while the designer waits 5 s for a key (bench/idle_cpu.sh, needs tmux);
#  - write(2) calls and bytes for a burst of 100,000 Right/Left keys in a pty (key_burst).
# Not part of the tests. Usage: bench/run_all.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target kovrix trellamo example_dump >/dev/null
kovrix="$build/kovrix"
trellamo="$build/trellamo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/FORM.DMP" "$work/BENCH.DMP"
(cd "$work" && "$trellamo" BENCH.DMP >/dev/null)

# The designer session: 15 fields (each stretched, given a default value and two answers),
# cursor moves to fill up to 1,000 keys, and Esc as the last key.
key() { printf '\0'"$(printf '\\%03o' "$1")"; }
{
    count=0
    for _ in $(seq 15); do
        key 80                                        # Down
        key 33                                        # Alt+F
        for _ in $(seq 10); do key 77; done           # Right: a field of 11 cells
        printf '\rDEFAULT\ryn'                        # Enter, default value, the answers
        for _ in $(seq 11); do key 75; done           # Left, back to the column it started in
        count=$((count + 34))
    done
    while [ $((count + 2)) -le 999 ]; do key 77; key 75; count=$((count + 2)); done
    [ "$count" -lt 999 ] && { key 77; count=$((count + 1)); }
    printf '\033'
} >"$work/session.keys"

echo "== whole-process time"
if command -v hyperfine >/dev/null; then
    (cd "$work" && hyperfine -N --warmup 10 --runs 200 --export-markdown conversion.md \
        "$trellamo BENCH.DMP" >/dev/null && cat conversion.md)
    (cd "$work" && hyperfine --warmup 10 --runs 200 --export-markdown session.md \
        "$kovrix BENCH <session.keys >/dev/null" >/dev/null && cat session.md)
else
    echo "hyperfine is not installed (apt-get install hyperfine)"
fi
(cd "$work" && [ "$(stat -c %s BENCH.DEF)" -eq 1350 ]) ||
    { echo "the session did not write its 15 records" >&2; exit 1; }

echo
echo "== peak memory (maximum resident set size)"
if /usr/bin/time -f '%M' true >/dev/null 2>&1; then
    conversion_kib=$(cd "$work" && /usr/bin/time -f '%M' "$trellamo" BENCH.DMP 2>&1 >/dev/null | tail -1)
    session_kib=$(cd "$work" && /usr/bin/time -f '%M' "$kovrix" BENCH <session.keys 2>&1 >/dev/null | tail -1)
    echo "trellamo, one conversion:         ${conversion_kib} KiB"
    echo "kovrix, the 1,000-key session:    ${session_kib} KiB"
else
    echo "GNU time is not installed (apt-get install time)"
fi

echo
echo "== bytes per refresh, ours against ncurses"
bench/refresh_compare.sh "$build"

echo
echo "== CPU time while waiting for a key"
bench/idle_cpu.sh "$kovrix"

echo
echo "== a burst of 100,000 keys on a terminal: write(2) calls and bytes"
cmake --build "$build" -j8 --target key_burst >/dev/null
"$build/bench/key_burst" "$kovrix"
