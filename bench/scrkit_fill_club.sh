#!/usr/bin/env bash
# fill of the typed club form (examples/club.txt and club_fields.json): CPU time per record
# of RECORDS records through a pipe with --repeat -o /dev/null (every field keyed, the
# postcode checked by its pattern), two scrkit programs side by side in alternating pairs
# (bench/paired_runs.cpp --cpu: medians and the quartiles of the ratio), e.g. a build of
# main against this one. Not part of the tests.
# Usage: bench/scrkit_fill_club.sh SCRKIT_A SCRKIT_B [BUILD_DIR] [RECORDS] [PAIRS]
#        (defaults: build, 20000, 10)
set -euo pipefail
a=$(realpath "$1")
b=$(realpath "$2")
cd "$(dirname "$0")/.."
build=$(realpath -m "${3:-build}")
records=${4:-20000}
pairs=${5:-10}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target paired_runs >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$b" make --fields examples/club.txt "$work/MEMBER" >/dev/null
"$b" define "$work/MEMBER" examples/club_fields.json >/dev/null
for i in $(seq "$records"); do
    printf 'Member %d\t29.02.2024\t01032010\ta25,5\tann@example.org\t\tsw1a 1aa\0D' "$i"
done >"$work/keys"
printf '\033' >>"$work/keys"

read -r a_ms b_ms ratio low high _ < <(cd "$work" && "$build/bench/paired_runs" "$pairs" --cpu \
    --stdin keys -- "$a" fill --repeat -o /dev/null MEMBER -- "$b" fill --repeat -o /dev/null MEMBER)
awk -v n="$records" -v a="$a_ms" -v b="$b_ms" -v r="$ratio" -v lo="$low" -v hi="$high" 'BEGIN {
    printf "A: %.1f us a record (%.0f ms for %d)\n", a * 1000 / n, a, n
    printf "B: %.1f us a record (%.0f ms for %d)\n", b * 1000 / n, b, n
    printf "A/B: %.2f (quartiles %.2f to %.2f)\n", r, lo, hi
}'
