# Sourced by the library benchmarks. Builds korvana (one benchmark's build at a time) into
# $korvana and makes a scratch folder $work, removed on exit. make_library_game GAME N LAYOUT lays
# out a game folder whose library index (add.ini, GBK as Korvana writes it) lists N packages:
# LAYOUT "listed": every other one mounted, each with a note time, no package files;
# LAYOUT "files": none mounted, no note times, an (empty) archive file for each package.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
flock /tmp/korvana-build.lock cmake --build "$build" --target korvana >/dev/null
korvana=$(realpath "$build/src/app/korvana")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_library_game() {
  local game=$1 n=$2 layout=$3
  mkdir -p "$game/TCLS" "$game/Game" "$game/Date/add"
  printf 'MZ' >"$game/TCLS/Client.exe"
  printf 'Aatrox.zip\r\n' >"$game/Game/ClientZips.txt"
  python3 - "$game/Date/add" "$n" "$layout" <<'PY'
import os, sys
folder, n, layout = sys.argv[1], int(sys.argv[2]), sys.argv[3]
listed = layout == "listed"
lines = ["[n]", f"n={n}", "[add]"] + [f"{i}=美化包{i}.zip" for i in range(1, n + 1)]
lines += ["[挂载]"] + [f"美化包{i}.zip={i % 2 if listed else 0}" for i in range(1, n + 1)]
if listed:
    lines += ["[时间]"] + [f"美化包{i}.zip=2026-12-14 10:00" for i in range(1, n + 1)]
with open(os.path.join(folder, "add.ini"), "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
if not listed:
    for i in range(1, n + 1):
        with open(os.path.join(folder, f"美化包{i}.zip"), "wb") as f:
            f.write(b"PK\5\6" + bytes(18))
PY
}
