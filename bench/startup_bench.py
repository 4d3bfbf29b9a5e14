#!/usr/bin/env python3
"""How soon Korvana answers, against the references it is measured by, in one run.

    bench/startup_bench.py [build folder] [rounds]

Command line: `korvana --version` and `korvana --game G status` against `curl --version`, and
`korvana status` on game folders whose library index lists 1,000 and 10,000 packages (status
shows none of them). Window (on an Xvfb display started with -br): exec to the first frame on
the display of `korvana` (which hands the window to korvana-window), of korvana-window itself
and of `korvana --scale 2`, against bench/bare_sdl_window, all timed from outside by
bench/first_frame_probe; then the resident memory of the idle window after 3 s.
Every server address points at a closed port. Run as root, the programs run as nobody: libX11
keeps no Compose cache for root, and players do not start the window as root. A round runs every program once, in an order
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

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
subprocess.run(["flock", "/tmp/korvana-build.lock", "cmake", "--build", build, "--target", "korvana",
                "bare_sdl_window", "first_frame_probe"], check=True, stdout=subprocess.DEVNULL)
korvana = os.path.realpath(os.path.join(build, "src/app/korvana"))
korvana_window = os.path.realpath(os.path.join(build, "src/app/korvana-window"))
bare = os.path.realpath(os.path.join(build, "bench/bare_sdl_window"))
probe = os.path.realpath(os.path.join(build, "bench/first_frame_probe"))

work = tempfile.mkdtemp()
game = os.path.join(work, "game")
os.makedirs(os.path.join(game, "TCLS"))
os.makedirs(os.path.join(game, "Game"))
with open(os.path.join(game, "TCLS", "Client.exe"), "wb") as f:
    f.write(b"MZ")
with open(os.path.join(game, "Game", "ClientZips.txt"), "wb") as f:
    f.write(b"a.zip\r\n")


def library_game(n):
    """A copy of the game folder whose add.ini lists n packages, every tenth given to a category."""
    folder = os.path.join(work, f"game-{n}")
    shutil.copytree(game, folder)
    os.makedirs(os.path.join(folder, "Date", "add"))
    lines = ["[n]", f"n={n}", "[add]"] + [f"{i}=美化包{i}.zip" for i in range(1, n + 1)]
    lines += ["[挂载]"] + [f"美化包{i}.zip={i % 2}" for i in range(1, n + 1)]
    lines += ["[in]"] + [f"美化包{i}.zip=载入背景" for i in range(1, n + 1, 10)]
    lines += ["[time]"] + [f"美化包{i}.zip=2026-12-14 10:00" for i in range(1, n + 1)]
    with open(os.path.join(folder, "Date", "add", "add.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))
    return folder


game_1000, game_10000 = library_game(1000), library_game(10000)
config = os.path.join(work, "config.ini")
with open(config, "wb") as f:
    keys = ["更新公告", "下载开关", "战绩查询", "周免英雄"]
    f.write(("[网络]\r\n" + "".join(f"{k}=http://127.0.0.1:1/\r\n" for k in keys)).encode("gbk"))
as_user = []
if os.geteuid() == 0:
    as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    for folder, _, files in os.walk(work):
        for name in [folder] + [os.path.join(folder, f) for f in files]:
            os.chown(name, 65534, 65534)
environment = dict(os.environ, HOME=os.path.join(work, "home"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), XDG_STATE_HOME=os.path.join(work, "state"),
                   WINEPREFIX=os.path.join(work, "no-prefix"))


def wall_ms(argv):
    start = time.perf_counter()
    subprocess.run(as_user + argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment, check=True)
    return (time.perf_counter() - start) * 1000


def measure(programs):
    """programs: name -> function giving one figure. Returns name -> list of figures by round."""
    figures = {name: [] for name in programs}
    names = list(programs)
    for r in range(rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            figures[name].append(programs[name]())
    return figures


def report(figures, name, reference, unit="ms", goal=None):
    ratios = [a / b for a, b in zip(figures[name], figures[reference])]
    line = (f"{name:32} {statistics.median(figures[name]):7.1f} {unit}   {reference} "
            f"{statistics.median(figures[reference]):7.1f} {unit}   ratio {statistics.median(ratios):.2f}")
    print(line + (f"   (goal ≤ {goal})" if goal else ""))


load_before = os.getloadavg()
commands = measure({
    "korvana --version": lambda: wall_ms([korvana, "--version"]),
    "korvana --game G status": lambda: wall_ms([korvana, "--game", game, "--config", config, "status"]),
    "curl --version": lambda: wall_ms(["curl", "--version"]),
})
report(commands, "korvana --version", "curl --version", goal=1.2)
report(commands, "korvana --game G status", "curl --version", goal=1.2)

library = measure({
    "status, 10,000 library entries": lambda: wall_ms([korvana, "--game", game_10000, "--config", config, "status"]),
    "status, 1,000 library entries": lambda: wall_ms([korvana, "--game", game_1000, "--config", config, "status"]),
})
report(library, "status, 10,000 library entries", "status, 1,000 library entries", goal=1.3)

number = 150 + os.getpid() % 100
display = f":{number}"
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-br", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(100):  # until the server listens
    if os.path.exists(f"/tmp/.X11-unix/X{number}"):
        break
    time.sleep(0.05)
time.sleep(0.2)
environment["DISPLAY"] = display
try:
    def first_frame(argv):
        out = subprocess.run(as_user + [probe] + argv, stdout=subprocess.PIPE, env=environment, check=True, text=True).stdout
        return float(out.split()[0])

    window = measure({
        "korvana window, first frame": lambda: first_frame([korvana, "--game", game, "--config", config]),
        "korvana-window, first frame": lambda: first_frame([korvana_window, "--game", game, "--config", config]),
        "korvana --scale 2, first frame": lambda: first_frame([korvana, "--game", game, "--config", config,
                                                               "--scale", "2"]),
        "bare SDL2 window": lambda: first_frame([bare]),
    })
    report(window, "korvana window, first frame", "bare SDL2 window", goal=2.0)
    report(window, "korvana-window, first frame", "bare SDL2 window", goal=2.0)
    report(window, "korvana --scale 2, first frame", "bare SDL2 window", goal=2.5)

    idle = subprocess.Popen(as_user + [korvana, "--game", game, "--config", config], env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)
    with open(f"/proc/{idle.pid}/status") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS"))
    idle.terminate()
    idle.wait()
    print(f"{'korvana window, idle memory':32} {rss / 1024:7.1f} MiB   (goal ≤ 32 MiB)")
    print("load average before and after:", load_before, os.getloadavg())
finally:
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(work)
