#!/usr/bin/env bash
# A short fuzzing run: builds the libFuzzer targets (one for each fuzz/*_fuzz.cpp) with
# clang++ in build-fuzz, then runs each one for a few seconds on its corpus (all side by
# side). Fails when a target finds a crash, a sanitizer report or a broken invariant, and
# shows the input and the log.
#
# Usage: fuzz/run_short.sh [seconds per target, default 10]
# FUZZ_CXX chooses the compiler (default clang++). New inputs go to a scratch directory;
# the committed corpus in fuzz/corpus/ is only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-10}"
compiler="${FUZZ_CXX:-clang++}"
targets=()
for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
done

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$compiler" -DFUZZ=ON -DWARNINGS_AS_ERRORS=OFF \
    >/dev/null
cmake --build build-fuzz -j4 --target "${targets[@]}"

# Corpus growth, logs, crash inputs and the targets' scratch files, all removed at the end.
work="$(mktemp -d /tmp/FRXXXXXX)"
trap 'rm -rf "$work"' EXIT
export FUZZ_SCRATCH_PARENT="$work"

pids=()
for target in "${targets[@]}"; do
    mkdir -p "$work/$target/corpus" "$work/$target/crash"
    # The committed seeds, where the target has them.
    seeds=()
    if [ -d "fuzz/corpus/$target" ]; then seeds=("fuzz/corpus/$target"); fi
    # Failure reports of the code under test go to standard error on every run; the log
    # keeps them out of sight unless the target fails.
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/$target/crash/" \
        "$work/$target/corpus" "${seeds[@]}" >"$work/$target/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then
        runs="$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target/log" |
            grep -o '[0-9]*$' || echo '?')"
        echo "$target: no crash in ${seconds}s ($runs inputs)"
    else
        failed=1
        echo "$target: FAILED"
        # From the first report on: the broken invariant or the sanitizer's finding.
        grep -a -v -e '^\*Break\*' -e ' in module ' "$work/$target/log" |
            sed -n '/invariant broken\|ERROR:\|runtime error\|SUMMARY/,$p' | head -n 80
        for input in "$work/$target/crash/"*; do
            [ -e "$input" ] || continue
            echo "input $(basename "$input"), base64: $(base64 -w0 "$input")"
        done
    fi
done
exit "$failed"
