#!/usr/bin/env bash
# Maps the address of a failure report ("... at address XXXX:YYYY") back to its source line.
# XXXX is the CRC-16/CCITT-FALSE of the base name of the source file that called the failing
# operation, YYYY the line number in that file, both in hexadecimal.
#
#   tools/failure_address.sh XXXX:YYYY   the file(s) and the line
#   tools/failure_address.sh XXXX        the file(s) giving that first group
#   tools/failure_address.sh --check     base names sharing a first group (exit 1 if any)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

crc16() {
    local name=$1 crc=$((0xFFFF)) i c bit
    for ((i = 0; i < ${#name}; i++)); do
        printf -v c '%d' "'${name:i:1}"
        crc=$((crc ^ (c << 8)))
        for ((bit = 0; bit < 8; bit++)); do
            if ((crc & 0x8000)); then
                crc=$((((crc << 1) ^ 0x1021) & 0xFFFF))
            else
                crc=$(((crc << 1) & 0xFFFF))
            fi
        done
    done
    printf '%04X' "$crc"
}

sources() {
    (cd "$root" && find console forms designer converter kit tests examples -type f \
        \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
}

usage() {
    echo "usage: $0 XXXX[:YYYY] | --check" >&2
    exit 2
}

[[ $# -eq 1 ]] || usage

if [[ $1 == --check ]]; then
    declare -A owner
    status=0
    while read -r path; do
        base=${path##*/}
        segment=$(crc16 "$base")
        if [[ -n ${owner[$segment]:-} && ${owner[$segment]##*/} != "$base" ]]; then
            echo "$segment: ${owner[$segment]} and $path"
            status=1
        fi
        owner[$segment]=${owner[$segment]:-$path}
    done < <(sources)
    exit $status
fi

[[ $1 =~ ^([0-9A-Fa-f]{4})(:([0-9A-Fa-f]{4}))?$ ]] || usage
segment=${BASH_REMATCH[1]^^}
offset=${BASH_REMATCH[3]}
found=0
while read -r path; do
    [[ $(crc16 "${path##*/}") == "$segment" ]] || continue
    found=1
    if [[ -n $offset ]]; then
        line=$((16#$offset))
        printf '%s:%d: %s\n' "$path" "$line" "$(sed -n "${line}{s/^[[:space:]]*//;p}" "$root/$path")"
    else
        echo "$path"
    fi
done < <(sources)
((found)) || { echo "no source file gives $segment" >&2; exit 1; }
