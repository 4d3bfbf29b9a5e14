#!/usr/bin/env bash
# Installs what is missing, builds Korvana in build/ and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
korvana_install_missing run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANA_TESTS=OFF >/dev/null
cmake --build build -j2 --target korvana korvana_gallery
exec build/src/app/korvana "$@"
