#!/usr/bin/env python3
"""How soon Korvana answers, against the references it is measured by, in one run.

    bench/startup_bench.py [build folder] [rounds]

Command line: `korvana --version` and `korvana --game G status` against `curl --version`, and
`korvana status` on game folders whose library index lists 1,000 and 10,000 packages (status
shows none of them). Window (on an Xvfb display started with -br): exec to the first frame on
the display of `korvana` (which hands the window to korvana-window), of korvana-window itself
and of `korvana --scale 2`, against bench/bare_sdl_window, all timed from outside by
bench/first_frame_probe; then the resident memory of the idle window after 3 s.
Every server address points at a closed port; as root, the programs run as nobody (startup_setup). A round runs every program once, in an order
that turns from round to round; figures are medians over the rounds, ratios the medians of the
ratios within each round.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from startup_setup import Display, StartupFolder, first_frame_ms, measure, median_ratio

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
subprocess.run(["flock", "/tmp/korvana-build.lock", "cmake", "--build", build, "--target", "korvana",
                "bare_sdl_window", "first_frame_probe"], check=True, stdout=subprocess.DEVNULL)
korvana = os.path.realpath(os.path.join(build, "src/app/korvana"))
korvana_window = os.path.realpath(os.path.join(build, "src/app/korvana-window"))
bare = os.path.realpath(os.path.join(build, "bench/bare_sdl_window"))
probe = os.path.realpath(os.path.join(build, "bench/first_frame_probe"))

work = tempfile.mkdtemp()
folder = StartupFolder(work)
game, config = folder.game, folder.config


def library_game(n):
    """A copy of the game folder whose add.ini lists n packages, every tenth given to a category."""
    copy = os.path.join(work, f"game-{n}")
    shutil.copytree(game, copy)
    os.makedirs(os.path.join(copy, "Date", "add"))
    lines = ["[n]", f"n={n}", "[add]"] + [f"{i}=美化包{i}.zip" for i in range(1, n + 1)]
    lines += ["[挂载]"] + [f"美化包{i}.zip={i % 2}" for i in range(1, n + 1)]
    lines += ["[in]"] + [f"美化包{i}.zip=载入背景" for i in range(1, n + 1, 10)]
    lines += ["[time]"] + [f"美化包{i}.zip=2026-12-14 10:00" for i in range(1, n + 1)]
    with open(os.path.join(copy, "Date", "add", "add.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
    return copy


game_1000, game_10000 = library_game(1000), library_game(10000)
folder.hand_over()


def wall_ms(argv):
    start = time.perf_counter()
    subprocess.run(folder.as_user + argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=folder.environment, check=True)
    return (time.perf_counter() - start) * 1000


def report(figures, name, reference, unit="ms", goal=None):
    line = (f"{name:32} {statistics.median(figures[name]):7.1f} {unit}   {reference} "
            f"{statistics.median(figures[reference]):7.1f} {unit}   ratio {median_ratio(figures, name, reference):.2f}")
    print(line + (f"   (goal ≤ {goal})" if goal else ""))


load_before = os.getloadavg()
commands = measure({
    "korvana --version": lambda: wall_ms([korvana, "--version"]),
    "korvana --game G status": lambda: wall_ms(folder.window(korvana, "status")),
    "curl --version": lambda: wall_ms(["curl", "--version"]),
}, rounds)
report(commands, "korvana --version", "curl --version", goal=1.2)
report(commands, "korvana --game G status", "curl --version", goal=1.2)

library = measure({
    "status, 10,000 library entries": lambda: wall_ms([korvana, "--game", game_10000, "--config", config, "status"]),
    "status, 1,000 library entries": lambda: wall_ms([korvana, "--game", game_1000, "--config", config, "status"]),
}, rounds)
report(library, "status, 10,000 library entries", "status, 1,000 library entries", goal=1.3)

try:
    with Display(folder.environment):
        window = measure({
            "korvana window, first frame": lambda: first_frame_ms(folder, probe, folder.window(korvana)),
            "korvana-window, first frame": lambda: first_frame_ms(folder, probe, folder.window(korvana_window)),
            "korvana --scale 2, first frame": lambda: first_frame_ms(folder, probe,
                                                                     folder.window(korvana, "--scale", "2")),
            "bare SDL2 window": lambda: first_frame_ms(folder, probe, [bare]),
        }, rounds)
        report(window, "korvana window, first frame", "bare SDL2 window", goal=2.0)
        report(window, "korvana-window, first frame", "bare SDL2 window", goal=2.0)
        report(window, "korvana --scale 2, first frame", "bare SDL2 window", goal=2.5)

        idle = subprocess.Popen(folder.as_user + folder.window(korvana), env=folder.environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)
        with open(f"/proc/{idle.pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS"))
        idle.terminate()
        idle.wait()
        print(f"{'korvana window, idle memory':32} {rss / 1024:7.1f} MiB   (goal ≤ 32 MiB)")
        print("load average before and after:", load_before, os.getloadavg())
finally:
    shutil.rmtree(work)
