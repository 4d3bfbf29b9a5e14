#!/usr/bin/env bash
# What restore points cost a writing command: `korvana library stamp` on a game folder whose
# library holds N packages (index entries and files in Date\add), for N = 1,000 and 10,000, with
# points (a state folder) and without (no state folder: no points, and no operation log either),
# in paired rounds (with, then without), 11 rounds each: the medians and their ratio.
# Usage: bench/history_bench.sh [build folder]
set -euo pipefail
. "$(dirname "$0")/library_game.sh"

run_ms() {
  local start end
  start=$(date +%s%N)
  env "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for n in 1000 10000; do
  game="$work/game-$n"
  make_library_game "$game" "$n" files
  with=() without=()
  for _ in $(seq 11); do
    with+=($(run_ms HOME="$work" XDG_STATE_HOME="$work/state" "$korvana" --config "$work/c.ini" --game "$game" library stamp 美化包1.zip))
    without+=($(run_ms HOME= XDG_STATE_HOME= "$korvana" --config "$work/c.ini" --game "$game" library stamp 美化包1.zip))
  done
  a=$(printf '%s\n' "${with[@]}" | median)
  b=$(printf '%s\n' "${without[@]}" | median)
  awk -v n="$n" -v a="$a" -v b="$b" \
    'BEGIN { printf "%6d packages: with points %4d ms, without %4d ms, %.2f x\n", n, a, b, (b > 0 ? a / b : 0) }'
done
echo "points kept: $(ls "$work"/state/korvana/history/*/ | grep -c '^[0-9]')"
