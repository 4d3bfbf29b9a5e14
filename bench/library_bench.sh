#!/usr/bin/env bash
# `korvana library` and `korvana status` on a game folder whose library index lists N packages,
# for N = 1,000 and 10,000: the median of 5 runs of each, and the growth from the one to the other
# (linear reading gives about 10 ×).
# Usage: bench/library_bench.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
flock /tmp/korvana-build.lock cmake --build "$build" --target korvana >/dev/null
korvana=$(realpath "$build/src/app/korvana")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A game folder whose add.ini lists n packages (GBK, as Korvana writes it), each mounted or not.
make_game() {
  local game=$1 n=$2
  mkdir -p "$game/TCLS" "$game/Game" "$game/Date/add"
  printf 'MZ' >"$game/TCLS/Client.exe"
  printf 'Aatrox.zip\r\n' >"$game/Game/ClientZips.txt"
  python3 - "$game/Date/add/add.ini" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
lines = ["[n]", f"n={n}", "[add]"] + [f"{i}=美化包{i}.zip" for i in range(1, n + 1)]
lines += ["[挂载]"] + [f"美化包{i}.zip={i % 2}" for i in range(1, n + 1)]
lines += ["[时间]"] + [f"美化包{i}.zip=2026-12-14 10:00" for i in range(1, n + 1)]
with open(path, "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
PY
}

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
for n in 1000 10000; do
  make_game "$work/game-$n" "$n"
  for command in library status; do
    took[$command-$n]=$(median_ms "$korvana" --config "$work/config.ini" --game "$work/game-$n" "$command")
    printf '%-8s %6d entries: %5d ms\n' "$command" "$n" "${took[$command-$n]}"
  done
done
for command in library status; do
  awk -v a="${took[$command-1000]}" -v b="${took[$command-10000]}" -v c="$command" \
    'BEGIN { printf "%-8s growth from 1,000 to 10,000 entries: %.1f x\n", c, (a > 0 ? b / a : 0) }'
done
