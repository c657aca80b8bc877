#!/usr/bin/env bash
# scrkit serve under load on the example form, over loopback only, with one load generator
# (bench/serve_load.c: keep-alive clients on one epoll loop, each POSTing a sound record and
# awaiting its 303 before the next), beside two references measured in the same run:
#  - the disk's ceiling: batches of the size serve reached at that client count appended to
#    a file on the same disk, each one write and one fdatasync: batches/s times the batch;
#  - nginx (Debian nginx-light) on 127.0.0.1 with as many workers as serve has threads,
#    answering the same POSTs with `return 303` and writing nothing.
# For 1, 10, 50, 200 and 1000 clients: records/s, p50 and p99 of an answer, CPU per record
# (the server's threads' time on a CPU, from schedstat), records per sync (the write calls
# of its writer thread, each a batch followed by one fsync) and peak RSS. Then 10,000 keep-alive connections, each sending a GET every 4 s,
# beside one good client POSTing: serve's RSS with them open and the good client's p99.
# Bounded in records and time. Not part of the tests.
# Usage: bench/scrkit_serve.sh [BUILD_DIR] [RECORDS]   (defaults: build, 20000)
# SCRKIT=path/to/scrkit measures another build of scrkit (an older one, say) with the same
# generator; --max-connections is passed only to a server that takes it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
records=${2:-20000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target scrkit scrkit-serve serve_load example_form >/dev/null
scrkit=${SCRKIT:-$build/kit/scrkit}
load="$build/bench/serve_load"
ulimit -n "$(ulimit -Hn)"
threads=$(nproc); [ "$threads" -gt 4 ] && threads=4  # as serve runs

# The work directory sits beside the build on the same disk, so fsync meets a real disk.
work=$(mktemp -d -p "$build")
server=""; nginx_pid=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# The CPU time of a process's threads so far, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
max_option=()
"$scrkit" serve --help | grep -q -- --max-connections && max_option=(--max-connections 12000)

# Starts serve; sets server and port.
start_serve() {
    rm -f "$work/serve.jsonl"
    (cd "$work" && exec "$scrkit" serve --listen 127.0.0.1:0 "${max_option[@]}" \
        -o serve.jsonl FORM 2>serve.err) &
    server=$!
    port=""
    for _ in $(seq 100); do
        port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.err" 2>/dev/null | cut -d: -f3) || true
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "the server did not start"; cat "$work/serve.err"; exit 1; }
}

stop_serve() {
    kill -TERM "$server"; wait "$server" 2>/dev/null || true; server=""
}

# The batches serve wrote: the write(2) calls of its writer thread, the one thread that
# writes records (one write, then one fsync, a batch), told apart from the event loop's
# threads by the bytes it wrote (/proc/PID/task/TID/io).
syncs() {
    cat /proc/"$server"/task/*/io 2>/dev/null | awk '$1 == "wchar:" { w = $2 } $1 == "syscw:" && w > most { most = w; n = $2 } END { print n + 0 }'
}

start_nginx() {
    nginx_port=$(free_port)
    mkdir -p "$work/nginx"
    cat >"$work/nginx/nginx.conf" <<CONF
worker_processes $threads;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 20000; }
http {
    access_log off;
    keepalive_requests 10000000;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server { listen 127.0.0.1:$nginx_port; location / { return 303 /?saved=1; } }
}
CONF
    nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>/dev/null &
    nginx_pid=$!
    sleep 0.5
}

nginx_ns() {
    local total=0 pid
    for pid in $nginx_pid $(ps -o pid= --ppid "$nginx_pid"); do total=$((total + $(cpu_ns "$pid"))); done
    echo "$total"
}

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

echo "scrkit: $scrkit, $threads threads for nginx, $(nproc) cores"
printf '| clients | records/s | p50 ms | p99 ms | CPU µs/record | records/sync | peak RSS MiB | disk ceiling records/s | ours/ceiling | nginx req/s | nginx CPU µs/req | CPU ours/nginx |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|\n'
start_nginx
for clients in 1 10 50 200 1000; do
    count=$records; [ "$clients" -eq 1 ] && count=$((records / 10)); [ "$clients" -eq 10 ] && count=$((records / 2))
    start_serve
    before=$(cpu_ns "$server")
    out=$(timeout 120 "$load" post "$port" "$clients" "$count" || true)
    after=$(cpu_ns "$server")
    rss=$(awk '$1 == "VmHWM:" { printf "%.1f", $2 / 1024 }' "/proc/$server/status")
    n=$(syncs); [ "$n" -gt 0 ] || n=1
    stop_serve
    lines=$(wc -l <"$work/serve.jsonl"); bytes=$(wc -c <"$work/serve.jsonl")
    batch=$(( (lines + n / 2) / n )); [ "$batch" -gt 0 ] || batch=1
    ceiling=$("$load" disk "$work/ceiling" "$batch" $((bytes / lines)) 3 | field records_per_second)
    nbefore=$(nginx_ns)
    nout=$(timeout 120 "$load" post "$nginx_port" "$clients" "$count" || true)
    nafter=$(nginx_ns)
    rate=$(echo "$out" | field per_second); nrate=$(echo "$nout" | field per_second)
    answered=$(echo "$out" | field answered); nanswered=$(echo "$nout" | field answered)
    awk -v c="$clients" -v r="$rate" -v p50="$(echo "$out" | field p50)" -v p99="$(echo "$out" | field p99)" \
        -v cpu=$((after - before)) -v a="$answered" -v lines="$lines" -v syncs="$n" -v rss="$rss" \
        -v ceil="$ceiling" -v nr="$nrate" -v ncpu=$((nafter - nbefore)) -v na="$nanswered" 'BEGIN {
        us = cpu / 1000 / a; nus = ncpu / 1000 / na
        printf "| %d | %.0f | %s | %s | %.0f | %.1f | %s | %.0f | %.0f %% | %.0f | %.0f | %.1f× |\n",
            c, r, p50, p99, us, lines / syncs, rss, ceil, 100 * r / ceil, nr, nus, us / nus }'
    [ "$(echo "$out" | field failed)" = 0 ] || echo "  (serve: $out)"
done
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=""

echo
echo "10,000 keep-alive connections, a GET every 4 s each, beside one good client POSTing:"
start_serve
timeout 60 "$load" hold "$port" 10001 20 >"$work/hold.out" &
holder=$!
sleep 15
rss=$(awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' "/proc/$server/status")
wait "$holder" || true
peak=$(awk '$1 == "VmHWM:" { printf "%.1f", $2 / 1024 }' "/proc/$server/status")
stop_serve
echo "  serve RSS with them open: $rss MiB (peak $peak MiB); good client: $(field answered <"$work/hold.out") records, p50 $(field p50 <"$work/hold.out") ms, p99 $(field p99 <"$work/hold.out") ms, failed $(field failed <"$work/hold.out")"
