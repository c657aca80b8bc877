#!/usr/bin/env bash
# scrkit fill taking RECORDS records through a pipe with --repeat on the example form into a
# private PostgreSQL server on 127.0.0.1 (its cluster made here, beside the build, with the
# server's defaults: fsync on and synchronous_commit as it says), beside SQLite (out.db, on
# the same disk) in the same run, each record committed before the next key; and the commits
# per second of a bare libpq loop that inserts the same rows, the floor; then scrkit serve
# into each, loaded by 50 and by 200 clients on 127.0.0.1 (bench/serve_load.c), each batch
# one transaction. Needs Debian postgresql and libpq-dev. Bounded in records and time; only
# 127.0.0.1 is served. Not part of the tests.
# Usage: bench/scrkit_fill_postgres.sh [BUILD_DIR] [RECORDS]   (defaults: build, 5000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
records=${2:-5000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target scrkit scrkit-serve serve_load example_form libpq_floor \
    >/dev/null
scrkit="$build/kit/scrkit"
bin=$(pg_config --bindir)

# The cluster runs as an unprivileged user: initdb refuses root.
work=$(mktemp -d -p "$build")
as_owner=()
if [ "$(id -u)" = 0 ]; then
    chown postgres "$work"
    as_owner=(setpriv --reuid=postgres --regid=postgres --clear-groups)
fi
server=""
stop() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    "${as_owner[@]}" "$bin/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap stop EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as_owner[@]}" "$bin/initdb" -D "$work/data" -U bench --auth=trust -E UTF8 --locale=C >/dev/null
"${as_owner[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
    -o "-k $work -h 127.0.0.1 -p $port" start >/dev/null
psql() { "$bin/psql" -X -A -t -h "$work" -p "$port" -U bench "$@"; }
psql -d postgres -c 'CREATE DATABASE fill' -c 'CREATE DATABASE floor' -c 'CREATE DATABASE serve' \
    >/dev/null
address="postgresql://bench@127.0.0.1:$port/fill"

cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"
# Each record: four Tabs to the necessary Name, a name, F10; then Esc on the fresh form.
for i in $(seq "$records"); do printf '\t\t\t\tCustomer %d\0D' "$i"; done >"$work/keys"
printf '\033' >>"$work/keys"

run() {  # OUTPUT: leaves the wall, user and system seconds in $work/times
    (cd "$work" && /usr/bin/time -f '%e %U %S' -o times "$scrkit" fill --repeat -o "$1" FORM \
        <keys 2>/dev/null)
}
run out.db
read -r db_wall db_user db_sys <"$work/times"
run "$address"
read -r pg_wall pg_user pg_sys <"$work/times"
[ "$(psql -d fill -c 'SELECT count(*) FROM "FORM"')" = "$records" ] ||
    { echo "not every PostgreSQL record was written"; exit 1; }
read -r floor_wall floor_rate < <("$build/bench/libpq_floor" \
    "host=127.0.0.1 port=$port user=bench dbname=floor" "$records" 20)

disk_type=$(findmnt -n -o FSTYPE -T "$work" 2>/dev/null || stat -f -c %T "$work")
awk -v n="$records" -v disk="$disk_type" -v sc="$(psql -d fill -c 'SHOW synchronous_commit')" \
    -v fs="$(psql -d fill -c 'SHOW fsync')" -v dw="$db_wall" -v du="$db_user" -v ds="$db_sys" \
    -v pw="$pg_wall" -v pu="$pg_user" -v ps="$pg_sys" -v fw="$floor_wall" -v fr="$floor_rate" '
BEGIN {
    printf "records:                %d, on %s; the server: synchronous_commit=%s, fsync=%s\n", n, disk, sc, fs
    printf "SQLite:                 %.2f s (%.0f records/s), CPU %.1f us a record\n", dw, n / dw, (du + ds) / n * 1e6
    printf "PostgreSQL, 127.0.0.1:  %.2f s (%.0f records/s), CPU %.1f us a record (scrkit alone)\n", pw, n / pw, (pu + ps) / n * 1e6
    printf "bare libpq loop:        %.2f s (%.0f commits/s): fill reaches %.0f%% of it\n", fw, fr, (n / pw) / fr * 100
}'

# serve into $1 (the table FORM made anew), loaded by $2 clients sending $3 records, each with
# a submission token of its own when $5 is "tokens".
serve_run() {
    local output=$1 clients=$2 count=$3 mode=${5:-post}
    rm -f "$work/serve.db" "$work/serve.db-wal" "$work/serve.db-shm"
    psql -d serve -c 'DROP TABLE IF EXISTS "FORM"' >/dev/null 2>&1
    (cd "$work" && exec "$scrkit" serve --listen 127.0.0.1:0 -o "$output" FORM 2>serve.err) &
    server=$!
    local port=""
    for _ in $(seq 100); do
        port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.err" 2>/dev/null | cut -d: -f3) || true
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "the server did not start"; cat "$work/serve.err"; exit 1; }
    printf '%-12s' "$4:"
    "$build/bench/serve_load" "$mode" "$port" "$clients" "$count"
    kill -TERM "$server"
    wait "$server" || true
    server=""
}
echo "scrkit serve, sound records POSTed over 127.0.0.1:"
for clients in 50 200; do
    serve_run serve.db "$clients" "$records" "SQLite"
    serve_run "postgresql://bench@127.0.0.1:$port/serve" "$clients" "$records" "PostgreSQL"
    [ "$(psql -d serve -c 'SELECT count(*) FROM "FORM"')" = "$records" ] ||
        { echo "not every record served into PostgreSQL was written"; exit 1; }
    # As a served page posts them: the token looked up in the batch's transaction.
    serve_run serve.db "$clients" "$records" "SQLite+tok" tokens
    serve_run "postgresql://bench@127.0.0.1:$port/serve" "$clients" "$records" "PG+tok" tokens
    [ "$(psql -d serve -c 'SELECT count(DISTINCT submission_token) FROM "FORM"')" = "$records" ] ||
        { echo "not every record served into PostgreSQL with a token was written"; exit 1; }
done
