#!/usr/bin/env bash
# The CPU time scrkit fill spends on each key: KEYS keys as redirected input (standard input
# a file, not a terminal) of `fill --repeat -o /dev/null` on the example form (Tab, then two
# digits into the next field, over and over; nothing is submitted, so no record is written),
# less the CPU time of the same fill given Esc alone (its start-up and the loading of the
# form), over KEYS. Timed with bench/paired_runs.cpp --cpu: user plus system time, medians of
# PAIRS pairs after one untimed pair. With OTHER_SCRKIT (another build's scrkit, say the one from before a change)
# each run is paired with the same run of it, and the runs with the keys give the median
# ratio this/other with its quartiles.
# Not part of the tests.
# Usage: bench/fill_keys.sh [BUILD_DIR] [KEYS] [PAIRS] [OTHER_SCRKIT]
#        (defaults: build, 3000000, 20, none)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
keys=${2:-3000000}
pairs=${3:-20}
other=${4:+$(realpath "$4")}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target scrkit example_form paired_runs >/dev/null
scrkit="$build/kit/scrkit"
paired="$build/bench/paired_runs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
cd "$work"
# Tab and two digits, KEYS/3 times; then Esc, Y to discard the changed record, and Esc on the
# fresh form, which ends fill with status 0.
awk -v n=$((keys / 3)) 'BEGIN { for (i = 0; i < n; i++) printf "\t12"; printf "\033y\033" }' >keys
printf '\033' >esc

this=("$scrkit" fill --repeat -o /dev/null FORM)
that=("${other:-$scrkit}" fill --repeat -o /dev/null FORM)
read -r this_keys that_keys ratio low high _ < <("$paired" "$pairs" --cpu --stdin keys \
    -- "${this[@]}" -- "${that[@]}")
read -r this_esc that_esc _ < <("$paired" "$pairs" --cpu --stdin esc -- "${this[@]}" -- "${that[@]}")
count=$(wc -c <keys)

# row SCRKIT WITH_KEYS WITH_ESC: one line of the table.
row() {
    awk -v s="$1" -v w="$2" -v o="$3" -v k="$count" \
        'BEGIN { printf "| %s | %.1f ms | %.1f ms | %.1f ns |\n", s, w, o, (w - o) * 1e6 / k }'
}

echo "scrkit fill, $count keys as redirected input, CPU time (user + system): median of $pairs pairs"
echo
echo "| scrkit | CPU with the keys | CPU with Esc alone | CPU per key |"
echo "|---|---|---|---|"
row "$scrkit" "$this_keys" "$this_esc"
if [ -n "$other" ]; then
    row "$other" "$that_keys" "$that_esc"
    echo
    echo "With the keys, this scrkit / the other: ${ratio}× (quartiles ${low}–${high})"
fi
