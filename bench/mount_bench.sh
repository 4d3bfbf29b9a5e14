#!/usr/bin/env bash
# Mounting and extracting, side by side with the system's own tools in one run (see
# mount_bench.cpp): a 200 MiB list package against `cp` and `cp && sync FILE`, and a 200 MiB,
# 3,000-file archive against `bsdtar -xf` and `unzip -o -q`. Prints the median of each.
# Usage: bench/mount_bench.sh [build folder] [rounds]   (defaults: build, 5)
# The work folder (about 1 GiB at its largest) is made beside the build folder, on its disk.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}

missing=()
for tool in bsdtar:libarchive-tools unzip:unzip /usr/bin/time:time; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
flock /tmp/korvana-build.lock cmake --build "$build" --target mount_bench >/dev/null
"$build/bench/mount_bench" "$build/mount-bench-work" "$rounds"
