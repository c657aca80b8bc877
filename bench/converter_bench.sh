#!/usr/bin/env bash
# The converter's cost for one dump: the whole-process time with output redirected
# (hyperfine), and on a pseudo-terminal the bytes it writes and the time a run takes, against
# a naive output of the same screen with one cursor move and colour sequence per cell.
# Usage: bench/converter_bench.sh [BUILD_DIR] [DUMP]      (BUILD_DIR defaults to build)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-build}")
dump=$(realpath "${2:-$build/FORM.DMP}")
trellamo="$build/trellamo"
[ -x "$trellamo" ] && [ -f "$build/libconsole.a" ] || { echo "build the project first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dump" "$work/BENCH.DMP"

g++ -std=c++20 -O2 -I"$source_dir" "$source_dir/bench/converter_output.cpp" \
    "$source_dir/tests/support/terminal_session.cpp" "$source_dir/tests/support/process_run.cpp" \
    "$build/libconsole.a" -o "$work/converter_output"

echo "== whole process, standard output to /dev/null"
if command -v hyperfine >/dev/null; then
    (cd "$work" && hyperfine -N --warmup 20 --runs 300 "$trellamo BENCH.DMP")
else
    echo "hyperfine is not installed"
fi
echo
echo "== on a pseudo-terminal, 80 x 25"
"$work/converter_output" "$trellamo" "$work/BENCH.DMP" 100
