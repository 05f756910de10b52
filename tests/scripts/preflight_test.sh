#!/usr/bin/env bash
# scripts/preflight names a missing program together with its package and stops, and every
# package it names is one that scripts/install-deps installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A PATH holding every program of this machine but zbarimg.
mkdir "$work/bin"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] || continue
  for program in "$dir"/*; do
    name=${program##*/}
    [ -x "$program" ] && [ ! -e "$work/bin/$name" ] && ln -s "$program" "$work/bin/$name"
  done
done
rm -f "$work/bin/zbarimg"

code=0
PATH="$work/bin" "$root/scripts/preflight" test >"$work/out" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code without zbarimg"
grep -qx '  program zbarimg (package zbar-tools)' "$work/out" ||
  fail "zbarimg and its package not named: $(cat "$work/out")"
[ "$(grep -c '^  ' "$work/out")" -eq 1 ] || fail "more than zbarimg reported: $(cat "$work/out")"
# The kiosk alone needs no PDF tools.
PATH="$work/bin" "$root/scripts/preflight" real >"$work/out" 2>&1 || fail "real: $(cat "$work/out")"

# Debian 12's own Node.js, too old for the page's build tools: preflight says which it found.
ln -s "$(command -v zbarimg)" "$work/bin/zbarimg"
rm "$work/bin/node"
printf '#!/bin/sh\necho 18.20.4\n' >"$work/bin/node"
chmod +x "$work/bin/node"
code=0
PATH="$work/bin" "$root/scripts/preflight" real >"$work/out" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code with Node.js 18"
grep -q '^  Node.js 20.19 or newer (this is 18.20.4' "$work/out" ||
  fail "the old Node.js not named: $(cat "$work/out")"

# A clone that lacks one of the files the tests load: preflight names that file.
mkdir -p "$work/clone/db/khanza" "$work/clone/tests/fixtures/khanza"
cp -r "$root/scripts" "$work/clone/"
cp "$root/tests/fixtures/khanza/sample_data.sql" "$work/clone/tests/fixtures/khanza/"
code=0
"$work/clone/scripts/preflight" test >"$work/out" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code without the schema file"
grep -q '^  file db/khanza/schema.sql ' "$work/out" ||
  fail "the missing schema file not named: $(cat "$work/out")"

listed=$(cat "$root"/scripts/deps/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
for package in $(sed -n '/^requirements="/,/^"/p' "$root/scripts/preflight" | awk 'NF >= 3 {print $2}' |
  sort -u) cups; do
  grep -qx "$package" <<<"$listed" || fail "$package is named by preflight but not in scripts/deps"
done

[ "$failures" -eq 0 ] && echo "preflight: all checks passed"
exit "$failures"
