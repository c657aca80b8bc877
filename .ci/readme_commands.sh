#!/usr/bin/env bash
# The README's two commands on a fresh clone, as a newcomer pastes them: one after the
# other into one shell at the repository root. kovrix, started by the first, runs in a real
# terminal (tmux) and is ended with Esc; both commands must end with status 0.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
socket="readme-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

git clone -q "$here" "$scratch/clone"
# The first two lines of the README's first sh block.
mapfile -t commands < <(awk '/^```sh$/ { block++; next } /^```$/ { if (block == 1) exit }
                              block == 1' "$scratch/clone/README.md")
[ "${#commands[@]}" -ge 2 ] || { echo "README: the two commands were not found"; exit 1; }

cat >"$scratch/session.sh" <<SCRIPT
unset TMUX
cd "$scratch/clone"
${commands[0]}
echo \$? >"$scratch/first.status"
${commands[1]} >"$scratch/second.log" 2>&1
echo \$? >"$scratch/second.status"
exec sleep 3600
SCRIPT
tm new-session -d -s readme -x 80 -y 25 "bash --norc --noprofile $scratch/session.sh"

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local limit=$1
    shift
    for ((i = 0; i < limit * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
form_shown() { tm capture-pane -p -t readme | grep -q 'CUSTOMER RECORD'; }
form_shown_or_ended() { form_shown || [ -s "$scratch/first.status" ]; }
ended() { [ -s "$scratch/$1.status" ]; }

echo "README check: building a fresh clone and opening the example form in kovrix"
if ! wait_for 1200 form_shown_or_ended || ! form_shown; then
    echo "README check: the first command did not show the example form"
    tm capture-pane -p -S -40 -t readme
    exit 1
fi
tm send-keys -t readme Escape
wait_for 30 ended first || { echo "README check: kovrix did not end on Esc"; exit 1; }
[ "$(cat "$scratch/first.status")" = 0 ] ||
    { echo "README check: the first command ended with $(cat "$scratch/first.status")"; exit 1; }
echo "README check: the first command worked; running the second"
wait_for 3000 ended second || { echo "README check: the second command did not end"; exit 1; }
if [ "$(cat "$scratch/second.status")" != 0 ]; then
    echo "README check: the second command ended with $(cat "$scratch/second.status")"
    tail -40 "$scratch/second.log"
    exit 1
fi
echo "README check: both commands worked"
