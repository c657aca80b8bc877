#!/usr/bin/env bash
# scrkit serve under load on the example form, over loopback, against fill on the same disk:
#  - fill --repeat -o FILE keying records through a pipe (one record, one write and fsync);
#  - serve with 1 and with 50 concurrent clients POSTing sound records on keep-alive
#    connections (bench/serve_load.cpp): records per second, the latency of an answer at
#    the 50th and 99th percentile, and the batches the server wrote, each one write and one
#    fsync, hence the records per fsync that group commit reaches.
# Bounded in records and time; only 127.0.0.1 is served. Not part of the tests.
# Usage: bench/scrkit_serve.sh [BUILD_DIR] [RECORDS_FOR_50_CLIENTS]   (defaults: build, 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
records=${2:-10000}
single=$((records / 5))

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target scrkit scrkit-serve serve_load example_form >/dev/null
scrkit="$build/kit/scrkit"

# The work directory sits beside the build on the same disk, so fsync meets a real disk.
work=$(mktemp -d -p "$build")
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"

echo "== fill --repeat -o FILE, $single records through a pipe"
for i in $(seq "$single"); do printf '\t\t\t\tCustomer %d\0D' "$i"; done >"$work/keys"
printf '\033' >>"$work/keys"
(cd "$work" && /usr/bin/time -f '%e' -o fill.time "$scrkit" fill --repeat -o fill.jsonl FORM \
    <keys 2>/dev/null)
[ "$(wc -l <"$work/fill.jsonl")" = "$single" ] || { echo "fill did not write every record"; exit 1; }
awk -v n="$single" -v w="$(cat "$work/fill.time")" \
    'BEGIN { printf "fill: %d records in %.2f s, %.0f records/s\n", n, w, n / w }'

# Runs the server, loads it with $1 clients sending $2 records, stops it, and says how many
# batches it wrote: its write(2) calls while loaded, from /proc/PID/io (syscw), each of which
# is one batch and is followed by one fsync; sockets are written with send(2), not counted.
serve_run() {
    local clients=$1 count=$2
    rm -f "$work/serve.jsonl"
    (cd "$work" && exec "$scrkit" serve --listen 127.0.0.1:0 -o serve.jsonl FORM 2>serve.err) &
    server=$!
    local port=""
    for _ in $(seq 100); do
        port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.err" 2>/dev/null | cut -d: -f3) || true
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "the server did not start"; cat "$work/serve.err"; exit 1; }
    local writes_before writes_after
    writes_before=$(awk '$1 == "syscw:" { print $2 }' "/proc/$server/io")
    "$build/bench/serve_load" "$port" "$clients" "$count"
    writes_after=$(awk '$1 == "syscw:" { print $2 }' "/proc/$server/io")
    kill -TERM "$server"
    wait "$server" || true
    server=""
    [ "$(wc -l <"$work/serve.jsonl")" = "$count" ] || { echo "not every record was written"; exit 1; }
    awk -v n="$count" -v b="$((writes_after - writes_before))" 'BEGIN {
        printf "  %d records in %d batches (one write and one fsync each): %.1f records per fsync\n",
            n, b, n / b }'
}

echo
echo "== scrkit serve, sound records POSTed over loopback"
serve_run 1 "$single"
serve_run 50 "$records"
