#!/usr/bin/env bash
# CPU time kovrix uses while it waits idle for a key for 5 s in a real terminal (tmux).
# Usage: bench/idle_cpu.sh path/to/kovrix        Goal: under 10 ms.
set -eu
kovrix=$(realpath "${1:-build/kovrix}")
command -v tmux >/dev/null || { echo "tmux is needed"; exit 1; }

work=$(mktemp -d)
socket="kovrix-idle-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

{
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    printf ' \x17%.0s' $(seq 2000)
} >"$work/TEST.SCR"

tm new-session -d -x 80 -y 25 "cd $work && bash -c 'echo \$\$ >pid; exec $kovrix TEST'"
for _ in $(seq 100); do [ -s "$work/pid" ] && break; sleep 0.05; done
pid=$(cat "$work/pid")
sleep 1  # past start-up and the first drawing

# Time on the CPU in nanoseconds (schedstat), else from utime + stime in clock ticks.
cpu_ns() {
    if [ -r "/proc/$pid/schedstat" ]; then
        cut -d' ' -f1 "/proc/$pid/schedstat"
    else
        local ticks
        ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
        echo $((ticks * 1000000000 / $(getconf CLK_TCK)))
    fi
}

before=$(cpu_ns)
sleep 5
after=$(cpu_ns)
tm send-keys Escape
awk -v ns=$((after - before)) 'BEGIN { printf "kovrix idle for 5 s: %.3f ms of CPU time (goal: under 10 ms)\n", ns / 1e6 }'
