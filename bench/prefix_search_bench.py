#!/usr/bin/env python3
"""`korvana status` on a home full of Wine prefixes: 50 Lutris games, 20 Bottles bottles and
3 Steam libraries of 100 Proton prefixes each, every prefix with a system.reg of Wine's size.

Usage: bench/prefix_search_bench.py KORVANA [rounds] [system.reg KiB]
Prints the median wall time of `korvana status` over the rounds, once with the game in the first
Lutris prefix searched and once in the last Proton prefix (every other registry read in full),
beside the start-up alone (`korvana --help`). The prefixes share two system.reg files by hard
links: the runs after the first read them from the page cache, as repeated starts do.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

KEY_64 = "[Software\\\\Tencent\\\\LOL] 1700000000\n#time=1da0000000000000\n\"InstallPath\"=\"C:\\\\Games\\\\LOL\"\n\n"


def registry(size_kib, with_game):
    """A system.reg laid out as Wine writes it: sorted keys, each with a time line and values."""
    lines = ["WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"]
    count = 0
    size = 0
    while size < size_kib * 1024:
        key = f"[Software\\\\Classes\\\\CLSID\\\\{{{count:08X}-0000-0000-C000-000000000046}}] 1700000000\n"
        body = f"#time=1da0000000000000\n@=\"Component {count}\"\n\"ThreadingModel\"=\"Both\"\n\n"
        lines.append(key + body)
        size += len(key) + len(body)
        count += 1
    if with_game:
        lines.append(KEY_64)
    lines.append("[System\\\\CurrentControlSet\\\\Control] 1700000000\n#time=1da0000000000000\n\n")
    return "".join(lines)


def make_prefix(path, reg_file):
    os.makedirs(os.path.join(path, "drive_c"), exist_ok=True)
    os.makedirs(os.path.join(path, "dosdevices"), exist_ok=True)
    os.symlink("../drive_c", os.path.join(path, "dosdevices", "c:"))
    os.link(reg_file, os.path.join(path, "system.reg"))


def make_home(root, size_kib, game_first):
    home = os.path.join(root, "home")
    plain = os.path.join(root, "plain.reg")
    with open(plain, "w") as f:
        f.write(registry(size_kib, False))
    prefixes = []
    games = os.path.join(home, ".config/lutris/games")
    os.makedirs(games)
    for i in range(50):
        prefix = os.path.join(home, f"Games/game{i:02}")
        prefixes.append(prefix)
        with open(os.path.join(games, f"game{i:02}.yml"), "w") as f:
            f.write(f"game:\n  exe: {prefix}/drive_c/Game/game.exe\n  prefix: {prefix}\nwine:\n  version: lutris-7.2\n")
    for i in range(20):
        bottle = os.path.join(home, f".local/share/bottles/bottles/bottle{i:02}")
        prefixes.append(bottle)
        os.makedirs(bottle)
        with open(os.path.join(bottle, "bottle.yml"), "w") as f:
            f.write(f"Name: bottle{i:02}\nPath: bottle{i:02}\nRunner: caffe-7.20\n")
    libraries = [os.path.join(home, ".local/share/Steam")] + [os.path.join(root, f"disk{i}/SteamLibrary") for i in (1, 2)]
    os.makedirs(os.path.join(libraries[0], "steamapps/common/Proton 8.0/files/bin"))
    open(os.path.join(libraries[0], "steamapps/common/Proton 8.0/files/bin/wine"), "w").close()
    with open(os.path.join(libraries[0], "steamapps/libraryfolders.vdf"), "w") as f:
        f.write("\"libraryfolders\"\n{\n")
        for n, library in enumerate(libraries):
            f.write(f"\t\"{n}\"\n\t{{\n\t\t\"path\"\t\t\"{library}\"\n\t\t\"label\"\t\t\"\"\n\t}}\n")
        f.write("}\n")
    for library in libraries:
        for app in range(100):
            compat = os.path.join(library, f"steamapps/compatdata/{1000000 + app}")
            prefixes.append(os.path.join(compat, "pfx"))
            os.makedirs(compat)
            with open(os.path.join(compat, "config_info"), "w") as f:
                f.write(f"8.0-105\n{libraries[0]}/steamapps/common/Proton 8.0/files/share/fonts/\n")
    game_prefix = prefixes[0] if game_first else prefixes[-1]
    with_game = os.path.join(root, "game.reg")
    with open(with_game, "w") as f:
        f.write(registry(size_kib, True))
    for prefix in prefixes:
        make_prefix(prefix, with_game if prefix == game_prefix else plain)
    for part in ("TCLS/Client.exe", "Game/ClientZips.txt"):
        path = os.path.join(game_prefix, "drive_c/Games/LOL", part)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
    return home, len(prefixes), game_prefix


def median_ms(args, env, rounds, check=lambda run: True):
    times = []
    for _ in range(rounds + 1):  # the first run fills the page cache and is not counted
        start = time.perf_counter()
        run = subprocess.run(args, env=env, capture_output=True, text=True)
        times.append(time.perf_counter() - start)
        if not check(run):
            sys.exit(f"{args[-1]} failed:\n{run.stdout}\n{run.stderr}")
    return statistics.median(times[1:]) * 1000


def main():
    korvana = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    size_kib = int(sys.argv[3]) if len(sys.argv) > 3 else 1536
    start_up = median_ms([korvana, "--help"], dict(os.environ), rounds)
    print(f"start-up alone (korvana --help): median {start_up:.1f} ms")
    for game_first in (True, False):
        root = tempfile.mkdtemp(prefix="korvana-prefix-bench-")
        try:
            home, count, game_prefix = make_home(root, size_kib, game_first)
            env = dict(os.environ, HOME=home, WINEPREFIX="", XDG_CONFIG_HOME="", XDG_DATA_HOME="")
            args = [korvana, "--config", os.path.join(root, "c.ini"), "status"]
            status = median_ms(args, env, rounds, lambda run: run.returncode == 0 and game_prefix in run.stdout)
            where = "the first Lutris prefix" if game_first else "the last Proton prefix"
            print(f"{count} prefixes, system.reg {size_kib} KiB, game in {where}: status median {status:.1f} ms "
                  f"(beyond start-up {status - start_up:.1f} ms) over {rounds} runs")
        finally:
            shutil.rmtree(root)


if __name__ == "__main__":
    main()
