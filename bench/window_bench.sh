#!/usr/bin/env bash
# The real program on an X server (Xvfb): the time from exec to the window on screen, resident
# memory on the idle home page, and CPU used while idle for 10 s, every server address pointing
# at a closed port. Then the in-process figures of window_bench. All at the given window scale.
#   bench/window_bench.sh [build folder] [scale]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${2:-1}
echo "window scale $scale"
cmake --build "$build" -j2 --target korvana window_bench first_frame_probe >/dev/null
korvana=$build/src/app/korvana

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/game/TCLS" "$work/game/Game"
echo MZ >"$work/game/TCLS/Client.exe"
printf 'a.zip\r\n' >"$work/game/Game/ClientZips.txt"
printf '[网络]\r\n更新公告=http://127.0.0.1:1/\r\n下载开关=http://127.0.0.1:1/\r\n周免英雄=http://127.0.0.1:1/\r\n' \
  >"$work/config.ini"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 3400x2200x24 -br -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display

# From exec to the first frame on the display, timed from outside (korvana hands the window to
# korvana-window on the way, as when a user starts it).
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
for run in 1 2 3 4 5 6 7; do
  "$build/bench/first_frame_probe" "$korvana" --game "$work/game" --config "$work/config.ini" --scale "$scale" |
    cut -d' ' -f1
done | median | awk '{printf "exec to the first frame on screen (median of 7): %s ms\n", $1}'

"$korvana" --game "$work/game" --config "$work/config.ini" --scale "$scale" >/dev/null 2>&1 &
pid=$!
sleep 2
echo "resident memory on the idle home page: $(awk '/VmRSS/ {print $2 / 1024 " MB"}' /proc/$pid/status)"
ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
before=$(ticks)
sleep 10
echo "CPU ticks while idle for 10 s: $(( $(ticks) - before ))"
kill "$pid"
wait "$pid" 2>/dev/null || true

"$build/bench/window_bench" --scale "$scale" "$work/game"
