#!/usr/bin/env bash
# Runs load_test.exe under Wine ROUNDS times three at a time, each copy in its own copy of the
# bin folder (so each has its own data folder), and counts the runs that do not end within
# 180 s:   tests/reliability/parallel_load.sh [ROUNDS] [MESSAGES]
set -uo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-17}
messages=${2:-20000}
source scripts/wine-env >/dev/null 2>&1
work=$(mktemp -d)
for c in 1 2 3; do
  cp -r build/win32-release/bin "$work/bin$c"
  rm -rf "$work/bin$c/插件数据"
done
runs=0
stalls=0
for r in $(seq 1 "$rounds"); do
  for c in 1 2 3; do
    (cd "$work/bin$c" && CORVALIN_LOAD_MESSAGES=$messages timeout 180 wine ./load_test.exe >"../run$r.$c.log" 2>&1
     echo "rc=$?" >>"../run$r.$c.log") &
  done
  wait
  for c in 1 2 3; do
    runs=$((runs + 1))
    grep -q "rc=124" "$work/run$r.$c.log" && stalls=$((stalls + 1))
    grep -q "rc=0" "$work/run$r.$c.log" || echo "round $r copy $c: $(tail -1 "$work/run$r.$c.log")"
  done
  echo "round $r: $runs runs, $stalls stalled"
done
rm -rf "$work"
((stalls == 0))
