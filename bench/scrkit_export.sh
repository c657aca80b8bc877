#!/usr/bin/env bash
# The whole-process cost of scrkit export of the example form to each format, against cat of
# its .SCR (the least a program reading the form can take).
# Usage: bench/scrkit_export.sh [BUILD_DIR]      (BUILD_DIR defaults to build)
set -eu
build=$(realpath "${1:-build}")
scrkit="$build/kit/scrkit"
[ -x "$scrkit" ] && [ -f "$build/example/FORM.SCR" ] && [ -f "$build/example/FORM.DEF" ] ||
    { echo "build the project first"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is not installed"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/example/FORM.SCR" "$build/example/FORM.DEF" "$work/"

cd "$work"
hyperfine -N --warmup 20 --runs 200 \
    "cat FORM.SCR" \
    "$scrkit export FORM out.png" \
    "$scrkit export FORM out.html" \
    "$scrkit export FORM out.txt" \
    "$scrkit export FORM out.bin"
