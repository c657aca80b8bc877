#!/usr/bin/env bash
# Find on a million-record SQLite table, as fill's Find and Browse and scrkit records use
# the store: the first record and the count by an id range and by an indexed field's exact
# value (targets under 50 ms), PgDn to the next record found (under 1 ms), and a part of a
# text over the whole table (under 1 s). The table (made once, about 70 MB) has one index
# besides the rowid: member_surname on "Surname". Not part of the tests.
# Usage: bench/scrkit_records.sh [BUILD_DIR] [WORK_DIR]   (defaults: build-bench, a new temporary
# directory removed at the end)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-bench}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j6 --target record_find >/dev/null 2>&1 ||
    { echo "scrkit_records.sh: the build of record_find failed" >&2; exit 1; }
if [ -n "${2:-}" ]; then
    work=$2
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
"$build/bench/record_find" "$work"
