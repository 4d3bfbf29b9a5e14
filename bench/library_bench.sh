#!/usr/bin/env bash
# `korvana library` and `korvana status` on a game folder whose library index lists N packages,
# for N = 1,000 and 10,000: the median of 5 runs of each, and the growth from the one to the other
# (linear reading gives about 10 ×).
# Usage: bench/library_bench.sh [build folder]
set -euo pipefail
. "$(dirname "$0")/library_game.sh"

median_ms() {
  local times=() start end
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

declare -A took
: >"$work/config.ini"  # an empty settings file: no notice that it is missing
for n in 1000 10000; do
  make_library_game "$work/game-$n" "$n" listed
  for command in library status; do
    took[$command-$n]=$(median_ms "$korvana" --config "$work/config.ini" --game "$work/game-$n" "$command")
    printf '%-8s %6d entries: %5d ms\n' "$command" "$n" "${took[$command-$n]}"
  done
done
for command in library status; do
  awk -v a="${took[$command-1000]}" -v b="${took[$command-10000]}" -v c="$command" \
    'BEGIN { printf "%-8s growth from 1,000 to 10,000 entries: %.1f x\n", c, (a > 0 ? b / a : 0) }'
done
