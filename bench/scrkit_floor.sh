#!/usr/bin/env bash
# scrkit against the least each of its jobs can cost, side by side in one run, as a Markdown
# table. Each row times two commands in alternating pairs (bench/paired_runs.cpp: PAIRS
# pairs after one untimed pair, median wall times, the median of the pair ratios with its
# quartiles, peak memory):
#  - check, show and fields --json of the example form against cat of its two files;
#  - --version against an empty C++ program built with the same flags, and against one that
#    prints a line with std::cout (bench/stdcxx_program.cpp: libstdc++ loaded, the floor of
#    any C++ program);
#  - fill --repeat -o on tmpfs (/dev/shm) and on the build's disk against bench/fill_floor.cpp,
#    which reads the same keys and appends the same records with the same lock, reservation,
#    write and fsync per record (the two files are compared before timing);
#  - export --no-fields of a .png against the ansilove program (Debian package ansilove) on
#    the same 4000 bytes (the two images are compared).
#  - make of the example form as show --color=always prints it, make --fields of
#    examples/contact.txt and define of the example's fields as JSON, on the build's disk and
#    on tmpfs, each against cat of the file it reads.
# Then the shared objects that scrkit check opens (strace) and the bytes of show --color=always.
# Not part of the tests; strace and ansilove are used where installed.
# Usage: bench/scrkit_floor.sh [BUILD_DIR] [PAIRS]   (defaults: build, 50)
# TMPFS_RECORDS and DISK_RECORDS set the records of each fill run (defaults 5000 and 1000).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(realpath -m "${1:-build}")
pairs=${2:-50}
tmpfs_records=${TMPFS_RECORDS:-5000}
disk_records=${DISK_RECORDS:-1000}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target scrkit example_form paired_runs empty_program \
    stdcxx_program fill_floor >/dev/null
scrkit="$build/kit/scrkit"
paired="$build/bench/paired_runs"

# The disk directory sits beside the build, so fsync meets the disk the build is on.
disk=$(mktemp -d -p "$build")
shm=""
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then shm=$(mktemp -d -p /dev/shm); fi
trap 'rm -rf "$disk" ${shm:+"$shm"}' EXIT
for dir in "$disk" $shm; do
    cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$root/examples/contact.txt" "$dir/"
    "$scrkit" show --color=always --no-fields "$dir/FORM" >"$dir/shown.txt"
    "$scrkit" fields --json "$dir/FORM" >"$dir/FORM.json"
done
cd "$disk"

# The fields' labels and defaults, for the floor to write the same records (read as CSV without
# quoting, which the example needs; the records are compared before any timing).
floor_fields=()
while IFS=, read -r _ _ _ _ _ _ label default; do
    floor_fields+=("$label" "$default")
done < <("$scrkit" fields --csv FORM | tail -n +2 | tr -d '\r')

# Each record: four Tabs to the necessary Name, a name, F10; then Esc on the fresh form.
make_keys() {
    for i in $(seq "$1"); do printf '\t\t\t\tCustomer %d\0D' "$i"; done
    printf '\033'
}

table=()
# row TITLE FLOOR_NOTE PER_RUN [paired_runs options and commands]: one table row. PER_RUN,
# when not empty, is the records of one run, shown as records per second.
row() {
    local title=$1 floor_note=$2 per_run=$3
    shift 3
    local figures
    figures=$("$paired" "$pairs" "$@")
    table+=("$(awk -v t="$title" -v fn="$floor_note" -v n="$per_run" \
        -v f="$figures" 'BEGIN {
        split(f, x, " ")
        a = sprintf("%.2f ms", x[1]); b = sprintf("%.2f ms", x[2])
        if (n != "") {
            a = a sprintf(" (%d records/s)", n / x[1] * 1000)
            b = b sprintf(" (%d records/s)", n / x[2] * 1000)
        }
        printf "| %s | %s | %s%s | %.2f× (%.2f–%.2f) | %.1f / %.1f MiB |", t, a, b, fn,
            x[3], x[4], x[5], x[6] / 1024, x[7] / 1024
    }')")
}

# fill_row DIR PLACE RECORDS: fill into DIR against the floor, once compared, then timed.
fill_row() {
    local dir=$1 place=$2 records=$3
    make_keys "$records" >"$dir/keys"
    (cd "$dir" && "$scrkit" fill --repeat -o out.jsonl FORM <keys >/dev/null 2>&1 &&
        mv out.jsonl scrkit.jsonl && "$build/bench/fill_floor" out.jsonl "${floor_fields[@]}" <keys &&
        cmp -s scrkit.jsonl out.jsonl && [ "$(wc -l <out.jsonl)" = "$records" ]) ||
        { echo "fill and the floor did not write the same $records records in $dir" >&2; exit 1; }
    cd "$dir"
    row "\`fill --repeat -o\`, $records records, $place" " (\`fill_floor\`)" "$records" \
        --stdin keys --remove out.jsonl -- "$scrkit" fill --repeat -o out.jsonl FORM \
        -- "$build/bench/fill_floor" out.jsonl "${floor_fields[@]}"
    cd "$disk"
}

for command in check show "fields --json"; do
    # shellcheck disable=SC2086 # the subcommand and its option as two words
    row "\`$command\`" "" "" -- "$scrkit" $command FORM -- cat FORM.SCR FORM.DEF
done
row "\`--version\`" " (empty program)" "" -- "$scrkit" --version -- "$build/bench/empty_program"
row "\`--version\`" " (\`stdcxx_program\`: std::cout)" "" \
    -- "$scrkit" --version -- "$build/bench/stdcxx_program"
# make_rows DIR PLACE: make and define in DIR, each against cat of what it reads.
make_rows() {
    cd "$1"
    row "\`make\` of the shown example, $2" " (cat of the text)" "" \
        -- "$scrkit" make shown.txt NEW -- cat shown.txt
    row "\`make --fields --force\` of contact.txt, $2" " (cat of it)" "" \
        -- "$scrkit" make --fields --force contact.txt CARD -- cat contact.txt
    row "\`define\` from the example's JSON, $2" " (cat of it)" "" \
        -- "$scrkit" define FORM FORM.json -- cat FORM.json
    cd "$disk"
}
make_rows "$disk" "disk"
if [ -n "$shm" ]; then make_rows "$shm" "tmpfs"; fi
if [ -n "$shm" ]; then
    fill_row "$shm" "tmpfs" "$tmpfs_records"
else
    echo "/dev/shm is not a tmpfs here: no fill figure on tmpfs" >&2
fi
disk_type=$(findmnt -n -o FSTYPE -T "$disk" 2>/dev/null || stat -f -c %T "$disk")
fill_row "$disk" "disk ($disk_type)" "$disk_records"

png_note="ansilove is not installed (apt-get install ansilove): no PNG figure"
if command -v ansilove >/dev/null; then
    "$scrkit" export --no-fields FORM FORM.bin
    "$scrkit" export --no-fields FORM scrkit.png
    ansilove -q -t bin -c 80 -o ansilove.png FORM.bin >/dev/null
    if cmp -s scrkit.png ansilove.png; then same="byte-identical"; else same="different"; fi
    row "\`export --no-fields\` .png" " (\`ansilove -t bin -c 80\`)" "" --remove out.png \
        -- "$scrkit" export --no-fields FORM out.png -- ansilove -q -t bin -c 80 -o out.png FORM.bin
    png_note="The two PNG files are $same."
fi

echo "scrkit against the floor of each job: median of $pairs alternating pairs (on $(nproc) cores)"
echo
echo "| what | scrkit | floor: cat of FORM.SCR FORM.DEF, unless named | scrkit / floor (quartiles) | peak memory scrkit / floor |"
echo "|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
echo
echo "The fill floor is bench/fill_floor.cpp: the same keys, the same records (compared byte"
echo "for byte), flock, fallocate(FALLOC_FL_KEEP_SIZE), one write and one fsync per record."
echo "$png_note"
if command -v strace >/dev/null; then
    strace -f -e trace=openat -o trace.txt "$scrkit" check FORM >/dev/null
    opened=$(grep -v ENOENT trace.txt | grep -E -o '"[^"]*\.so(\.[0-9]+)*"' | sort -u)
    # None found is the good case: grep's status 1 must not end the script.
    heavy=$({ grep -E -o 'lib(ansilove|gd|heif|avif|tiff|webp|X11|ssl|crypto|httplib|boost|pq|sqlite3)[^/"]*' \
        <<<"$opened" || true; } | sort -u | tr '\n' ' ')
    echo "scrkit check opens $(grep -c . <<<"$opened") shared objects; of the heavy ones: ${heavy:-none}"
else
    echo "strace is not installed: no count of the shared objects scrkit opens"
fi
echo "scrkit show --color=always of the example form: $("$scrkit" show --color=always FORM | wc -c) bytes"
