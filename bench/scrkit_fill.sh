#!/usr/bin/env bash
# scrkit fill taking 10,000 records through a pipe with --repeat -o FILE on the example form:
# records per second, CPU time per record, and the share of the wall time spent in the
# fsync that puts each record on the disk before the next key (from strace's wall-clock
# times of fsync, Debian package strace; and, without strace, against the same run with
# -o /dev/null, where nothing is flushed). Not part of the tests.
# Usage: bench/scrkit_fill.sh [BUILD_DIR] [RECORDS]   (defaults: build, 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
records=${2:-10000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target scrkit example_form >/dev/null
scrkit="$build/kit/scrkit"

# The bench directory sits beside the build on the same disk, so fsync meets a real disk.
work=$(mktemp -d -p "$build")
trap 'rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"

# Each record: four Tabs to the necessary Name, a name, F10; then Esc on the fresh form.
for i in $(seq "$records"); do printf '\t\t\t\tCustomer %d\0D' "$i"; done >"$work/keys"
printf '\033' >>"$work/keys"

# Runs scrkit fill into $1 and leaves the wall, user and system seconds in $work/times.
run() {
    rm -f "$work/out.jsonl"
    (cd "$work" && /usr/bin/time -f '%e %U %S' -o times "$scrkit" fill --repeat -o "$1" FORM \
        <keys 2>/dev/null)
}

run out.jsonl
read -r wall user sys <"$work/times"
[ "$(wc -l <"$work/out.jsonl")" = "$records" ] || { echo "not every record was written"; exit 1; }
run /dev/null
read -r null_wall _ _ <"$work/times"

awk -v n="$records" -v w="$wall" -v u="$user" -v s="$sys" -v nw="$null_wall" 'BEGIN {
    printf "records:              %d\n", n
    printf "wall time:            %.2f s (%.0f records/s)\n", w, n / w
    printf "CPU per record:       %.1f us (user %.2f s, system %.2f s)\n", (u + s) / n * 1e6, u, s
    printf "same run, -o /dev/null: %.2f s, so writing and flushing take %.0f%% of the wall time\n",
        nw, (w - nw) / w * 100
}'

if command -v strace >/dev/null; then
    rm -f "$work/out.jsonl"
    (cd "$work" && strace -f -c -w -e trace=fsync -o fsync.txt "$scrkit" fill --repeat \
        -o out.jsonl FORM <keys 2>/dev/null)
    fsync_seconds=$(awk '$NF == "fsync" { print $2 }' "$work/fsync.txt")
    awk -v f="$fsync_seconds" -v w="$wall" 'BEGIN {
        printf "fsync (strace -w):    %.2f s in all, %.0f%% of the wall time above\n", f, f / w * 100
    }'
else
    echo "strace is not installed: no direct fsync figure"
fi
