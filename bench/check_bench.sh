#!/usr/bin/env bash
# The state check and the conflict scan over 50 mounted packages of 2,000 entries (see
# check_bench.cpp): median times in process and of `korvana check` as a process.
# Usage: bench/check_bench.sh [build folder] [rounds]   (defaults: build, 15)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-15}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
flock /tmp/korvana-build.lock cmake --build "$build" --target check_bench >/dev/null
"$build/bench/check_bench" "$build/check-bench-work" "$rounds"
