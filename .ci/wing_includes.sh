#!/usr/bin/env bash
# scrkit's wings include no higher layer. From the lowest up: kit/cli, then kit/records,
# kit/drawings and kit/export; the commands and the fill screen (kit/*.h) above them, and
# kit/serve on top. A wing's file may include its own wing and the wings below it, never
# kit/*.h nor kit/serve; its unit tests may use any layer (a round trip through export, say).
# Prints each offending line and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
        cli) echo 0 ;;
        records) echo 1 ;;
        drawings | export) echo 2 ;;
        serve) echo 4 ;;
        *) echo 3 ;;  # the top of kit/: commands, fill screen
    esac
}

status=0
while IFS=: read -r file line text; do
    wing=$(dirname "$file" | sed -n 's#^kit/\([^/]*\)$#\1#p')
    [ -n "$wing" ] || continue
    case "$file" in *_test.cpp) continue ;; esac
    target=$(printf '%s' "$text" | sed -n 's#.*"kit/\([^"]*\)".*#\1#p')
    case "$target" in
        */*) target_wing=${target%%/*} ;;
        *) target_wing=top ;;
    esac
    [ "$target_wing" = "$wing" ] && continue
    if [ "$(rank "$target_wing")" -ge "$(rank "$wing")" ]; then
        printf '%s:%s: the %s wing includes a layer not below it: %s\n' \
            "$file" "$line" "$wing" "$text" >&2
        status=1
    fi
done < <(git ls-files 'kit/*/*.h' 'kit/*/*.cpp' | xargs grep -n '#include "kit/' || true)
exit "$status"
