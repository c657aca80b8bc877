#!/usr/bin/env bash
# The one package list, .ci/packages.txt, without its comments: one package a line, or
# with --readme-line the README's install line, or with --check-readme a check that the
# README has that line, once (status 1 and both lines when it differs).
set -euo pipefail
cd "$(dirname "$0")/.."

packages() { sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' .ci/packages.txt; }
readme_line() { printf '`sudo apt-get install %s`\n' "$(packages | paste -sd ' ')"; }

case "${1:-}" in
    "") packages ;;
    --readme-line) readme_line ;;
    --check-readme)
        found=$(grep -F '`sudo apt-get install ' README.md || true)
        if [ "$found" != "$(readme_line)" ]; then
            printf 'README.md: the install line is not the package list of .ci/packages.txt\n' >&2
            printf 'README.md has:\n%s\nit should be:\n%s\n' "${found:-(none)}" "$(readme_line)" >&2
            exit 1
        fi
        ;;
    *)
        echo "usage: .ci/package_list.sh [--readme-line | --check-readme]" >&2
        exit 2
        ;;
esac
