#!/usr/bin/env bash
# Two `scrkit fill --repeat -o FILE` writers appending to one file on a small tmpfs that
# fills up under them, one of them killed with SIGKILL at a random moment in every other
# run: counts the runs that leave the file broken. Broken: a line that is not a whole
# record of the example form, a NUL byte, a file that does not end in a line end, the CSV
# header other than once on the first line, or a number of records of a writer that ended by
# itself other than the count it reported. A larger disk (64m) that never fills leaves only
# the SIGKILLs. Needs root (mount). Not part of the tests.
# Usage: bench/scrkit_fill_stress.sh [BUILD_DIR] [RUNS] [DISK_SIZE]   (defaults: build, 40, 64k)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
runs=${2:-40}
disk_size=${3:-64k}
records=400

# The example form needs the example dump built before it.
cmake --build "$build" -j4 --target scrkit example_dump >/dev/null
cmake --build "$build" -j4 --target example_form >/dev/null
scrkit="$build/kit/scrkit"

work=$(mktemp -d)
disk="$work/disk"
mkdir "$disk"
trap 'umount "$disk" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"

# Each record: four Tabs to the necessary Name, the writer's letter and a number, F10.
for writer in A B; do
    for i in $(seq "$records"); do printf '\t\t\t\t%s %d\0D' "$writer" "$i"; done >"$work/keys$writer"
    printf '\033' >>"$work/keys$writer"
done

labels=$("$scrkit" fields --json "$work/FORM" | grep -o '"label": *"[^"]*"' | sed 's/.*: *"//; s/"$//')
json_line='^\{'
csv_header=''
first=1
while IFS= read -r label; do
    [ "$first" = 1 ] || { json_line+=','; csv_header+=','; }
    json_line+="\"$label\":\"[^\"]*\""
    csv_header+="$label"
    first=0
done <<<"$labels"
json_line+='\}$'
csv_row='^[^,"]*(,[^,"]*){19}'$'\r''$'

# Prints why the file of run $1 is broken, or nothing when it is whole.
check() {
    local out=$1 csv=$2 letter count
    [ -s "$out" ] || return 0
    if [ "$(tr -d '\000' <"$out" | wc -c)" != "$(wc -c <"$out")" ]; then echo "NUL bytes"; return; fi
    if [ "$(tail -c 1 "$out" | od -An -c | tr -d ' ')" != '\n' ]; then echo "no line end at the end"; return; fi
    if [ "$csv" = 1 ]; then
        [ "$(head -n 1 "$out")" = "$csv_header"$'\r' ] || { echo "header not first"; return; }
        [ "$(grep -c -F -x "$csv_header"$'\r' "$out")" = 1 ] || { echo "header twice"; return; }
        if tail -n +2 "$out" | grep -q -v -E "$csv_row"; then echo "a piece of a record"; return; fi
    elif grep -q -v -E "$json_line" "$out"; then
        echo "a piece of a record"; return
    fi
    for letter in A B; do
        [ -f "$work/killed$letter" ] && continue
        count=$(grep -o '^[0-9]*' "$work/err$letter" || true)
        [ -n "$count" ] || { echo "writer $letter reported no count"; return; }
        local found
        if [ "$csv" = 1 ]; then
            found=$(grep -c -E "^[^,]*,[^,]*,[^,]*,[^,]*,$letter " "$out" || true)
        else
            found=$(grep -c "\"Name\":\"$letter " "$out" || true)
        fi
        [ "$found" = "$count" ] || { echo "writer $letter counted $count, $found in the file"; return; }
    done
}

broken=0
declare -A reasons=()
# The shell's "Killed" notices of the writers go nowhere.
exec 3>&2 2>/dev/null
for run in $(seq "$runs"); do
    csv=$(((run / 2) % 2))
    kill_one=$((run % 2))
    mount -t tmpfs -o "size=$disk_size" tmpfs "$disk"
    out="$disk/out.$([ "$csv" = 1 ] && echo csv || echo jsonl)"
    rm -f "$work"/killed? "$work"/err?
    options=(fill --repeat -o "$out")
    [ "$csv" = 1 ] && options+=(--csv)
    (cd "$work" && exec "$scrkit" "${options[@]}" FORM <keysA >/dev/null 2>errA) &
    pidA=$!
    (cd "$work" && exec "$scrkit" "${options[@]}" FORM <keysB >/dev/null 2>errB) &
    pidB=$!
    if [ "$kill_one" = 1 ]; then
        sleep "0.$(printf %03d $((RANDOM % 130 + 20)))"
        victim=$([ $((RANDOM % 2)) = 0 ] && echo A || echo B)
        pid=$([ "$victim" = A ] && echo "$pidA" || echo "$pidB")
        kill -KILL "$pid" 2>/dev/null && touch "$work/killed$victim"
    fi
    wait "$pidA" "$pidB" || true
    reason=$(check "$out" "$csv")
    if [ -n "$reason" ]; then
        broken=$((broken + 1))
        mode="$([ "$csv" = 1 ] && echo CSV || echo JSON), $([ "$kill_one" = 1 ] && echo "a writer killed" || echo "no kill")"
        reasons["$mode: $reason"]=$((${reasons["$mode: $reason"]:-0} + 1))
    fi
    umount "$disk"
done
exec 2>&3

echo "runs: $runs, files broken: $broken"
for reason in "${!reasons[@]}"; do echo "  ${reasons[$reason]} x $reason"; done
