#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 20),
# starting from the committed seed corpus in fuzz/corpus/. Prints the executions and crashes of
# each; exits non-zero when any target found a crash. Names after SECONDS pick targets.
#   tools/fuzz.sh [SECONDS] [TARGET...]     e.g. tools/fuzz.sh 3600 zip_extract
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
if ! command -v clang++ >/dev/null; then
  echo "没有 clang++：跳过模糊测试" >&2
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANA_FUZZ=ON \
  -DKORVANA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
# One target: its log and its figures ("runs crashes status") in build-fuzz/NAME.result.
run_target() {
  local name=$1 corpus=build-fuzz/corpus/$1 artifacts=build-fuzz/artifacts/$1 log=build-fuzz/$1.log status=0 runs
  mkdir -p "$corpus" "$artifacts"
  # The new inputs go to the working corpus; the committed seeds are only read. Memory in use is
  # held to 2 GiB; a single reservation may be larger: liblzma reserves the dictionary an LZMA
  # entry's header states (up to 4 GiB) and touches only what the entry's data fills.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=4608 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$log" | tail -1)
  echo "${runs:-0} $(find "$artifacts" -type f | wc -l) $status" >"build-fuzz/$name.result"
}

# Two targets at a time, one per core.
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0 total_runs=0 total_crashes=0
for name in "${targets[@]}"; do
  read -r runs crashes status <"build-fuzz/$name.result"
  echo "模糊测试 $name：执行 $runs 次，崩溃 $crashes 个"
  total_runs=$((total_runs + runs))
  total_crashes=$((total_crashes + crashes))
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed=1
    tail -40 "build-fuzz/$name.log" >&2
  fi
done
echo "模糊测试合计：执行 $total_runs 次，崩溃 $total_crashes 个"
exit $failed
