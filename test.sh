#!/usr/bin/env bash
# Installs what is missing, builds Korvana and runs every test: once in build/ (warnings are
# errors) followed by the install check, once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, the
# threaded parts (state, net, toolkit) with ThreadSanitizer in build-tsan/, and every fuzz target
# for a short while (tools/fuzz.sh, when clang is there).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
korvana_install_missing test

# Line tables only: enough for the sanitizers' and the tests' reports, at a quarter less compile time.
# The sanitizer build is optimised lightly (-O1, as AddressSanitizer advises): its tests fork the
# program thousands of times.
line_tables=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKORVANA_WERROR=ON "${line_tables[@]}" "$@" >/dev/null
  cmake --build "$dir" -j2
  ctest --test-dir "$dir" -j2 --output-on-failure --timeout 600
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
tools/check_install.sh build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVANA_SANITIZE=ON -DKORVANA_BENCH=OFF

cmake -S . -B build-tsan -G Ninja -DKORVANA_WERROR=ON "${line_tables[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANA_TSAN=ON \
  >/dev/null
cmake --build build-tsan -j2 --target state_tests net_tests toolkit_tests
for suite in state net toolkit; do
  echo "ThreadSanitizer：${suite}_tests"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    "build-tsan/tests/${suite}_tests" --gtest_brief=1
done

tools/fuzz.sh "${KORVANA_FUZZ_SECONDS:-10}"
echo "所有测试通过"
