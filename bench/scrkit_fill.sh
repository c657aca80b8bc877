#!/usr/bin/env bash
# scrkit fill taking 10,000 records through a pipe with --repeat -o FILE on the example form,
# into JSON Lines (out.jsonl) and into SQLite (out.db, one transaction per record) in the
# same run, in the same directory on the same disk: records per second and CPU time per
# record of each; the share of the wall time in the syncs that put each record on the disk
# before the next key, and the system calls an SQLite record costs (from strace's wall-clock
# times, Debian package strace); and the same run with -o /dev/null, where nothing is
# flushed. Not part of the tests.
# Usage: bench/scrkit_fill.sh [BUILD_DIR] [RECORDS]   (defaults: build, 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
records=${2:-10000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target scrkit example_form >/dev/null
scrkit="$build/kit/scrkit"

# The bench directory sits beside the build on the same disk, so the syncs meet a real disk.
work=$(mktemp -d -p "$build")
trap 'rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
disk_type=$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")

# Each record: four Tabs to the necessary Name, a name, F10; then Esc on the fresh form.
for i in $(seq "$records"); do printf '\t\t\t\tCustomer %d\0D' "$i"; done >"$work/keys"
printf '\033' >>"$work/keys"

# Runs scrkit fill into $1 (made anew) and leaves the wall, user and system seconds in
# $work/times.
run() {
    rm -f "$work/$1" "$work/$1-wal" "$work/$1-shm"
    (cd "$work" && /usr/bin/time -f '%e %U %S' -o times "$scrkit" fill --repeat -o "$1" FORM \
        <keys 2>/dev/null)
}

# The records in the database, read back with SQLite's shell (Debian package sqlite3) or,
# without it, taken from fill's count line.
database_records() {
    if command -v sqlite3 >/dev/null; then
        sqlite3 "$work/out.db" 'SELECT count(*) FROM FORM'
    else
        (cd "$work" && rm -f out.db && "$scrkit" fill --repeat -o out.db FORM <keys 2>&1 |
            grep -o '^[0-9]*')
    fi
}

run out.jsonl
read -r json_wall json_user json_sys <"$work/times"
[ "$(wc -l <"$work/out.jsonl")" = "$records" ] || { echo "not every JSON record was written"; exit 1; }
run out.db
read -r db_wall db_user db_sys <"$work/times"
[ "$(database_records)" = "$records" ] || { echo "not every SQLite record was written"; exit 1; }
run /dev/null
read -r null_wall _ _ <"$work/times"

awk -v n="$records" -v disk="$disk_type" -v jw="$json_wall" -v ju="$json_user" \
    -v js="$json_sys" -v dw="$db_wall" -v du="$db_user" -v ds="$db_sys" -v nw="$null_wall" 'BEGIN {
    printf "records:                %d, on %s\n", n, disk
    printf "JSON Lines:             %.2f s (%.0f records/s), CPU %.1f us a record (user %.2f s, system %.2f s)\n",
        jw, n / jw, (ju + js) / n * 1e6, ju, js
    printf "SQLite:                 %.2f s (%.0f records/s), CPU %.1f us a record (user %.2f s, system %.2f s)\n",
        dw, n / dw, (du + ds) / n * 1e6, du, ds
    printf "same run, -o /dev/null: %.2f s: writing and flushing take %.0f%% of the JSON Lines wall time, %.0f%% of the SQLite one\n",
        nw, (jw - nw) / jw * 100, (dw - nw) / dw * 100
}'

if ! command -v strace >/dev/null; then
    echo "strace is not installed: no figures of the syncs and system calls"
    exit 0
fi
# Each format once more with its syncs (fsync, fdatasync) timed by strace -w, the other calls
# left untraced (--seccomp-bpf), against the wall time of that same run.
traced_syncs() {
    rm -f "$work/$1" "$work/$1-wal" "$work/$1-shm"
    (cd "$work" && /usr/bin/time -f '%e' -o traced_wall strace -f --seccomp-bpf -c -w \
        -e trace=fsync,fdatasync -o "$2" "$scrkit" fill --repeat -o "$1" FORM <keys 2>/dev/null)
    awk -v label="$3" -v n="$records" -v w="$(cat "$work/traced_wall")" '
        $NF == "fsync" || $NF == "fdatasync" { s += $2; c += $4 }
        END { printf "%-23s %.0f us a record in %.2f syncs, %.0f%% of the wall time (%.2f s)\n",
            label, s / n * 1e6, c / n, s / w * 100, w }' "$work/$2"
}
traced_syncs out.jsonl json_syncs.txt "syncs, JSON Lines:"
traced_syncs out.db db_syncs.txt "syncs, SQLite:"
# The system calls of an SQLite record, counted.
rm -f "$work/out.db" "$work/out.db-wal" "$work/out.db-shm"
(cd "$work" && strace -f -c -o db_calls.txt "$scrkit" fill --repeat -o out.db FORM <keys 2>/dev/null)
echo "system calls of an SQLite record, counted by strace -c:"
awk -v n="$records" '$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" && $4 / n >= 0.5 {
        printf "  %-12s %4.1f\n", $NF, $4 / n }' "$work/db_calls.txt" | sort -k2 -n -r
