#!/usr/bin/env bash
# The converter's cost for one dump: the whole-process time with output redirected
# (hyperfine), and on a pseudo-terminal the bytes it writes and the time a run takes, against
# a naive output of the same screen with one cursor move and colour sequence per cell.
# Usage: bench/converter_bench.sh [BUILD_DIR] [DUMP]      (BUILD_DIR defaults to build)
set -eu
build=$(realpath -m "${1:-build}")
dump=${2:+$(realpath "$2")}
cd "$(dirname "$0")/.."

cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j8 --target trellamo converter_output example_dump >/dev/null
trellamo="$build/trellamo"
dump=${dump:-$build/FORM.DMP}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dump" "$work/BENCH.DMP"

echo "== whole process, standard output to /dev/null"
if command -v hyperfine >/dev/null; then
    (cd "$work" && hyperfine -N --warmup 20 --runs 300 "$trellamo BENCH.DMP")
else
    echo "hyperfine is not installed"
fi
echo
echo "== on a pseudo-terminal, 80 x 25"
"$build/bench/converter_output" "$trellamo" "$work/BENCH.DMP" 100
