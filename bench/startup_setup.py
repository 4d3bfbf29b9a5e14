"""What the start-up benchmarks share: a stand-in game folder, settings whose server addresses
point at a closed port, an environment of their own, an Xvfb display, the first-frame probe and
rounds that turn their order.

Run as root, the programs run as nobody: libX11 keeps no Compose cache for root, and players do
not start the window as root.
"""
import os
import statistics
import subprocess
import time


class StartupFolder:
    def __init__(self, work):
        self.work = work
        self.game = os.path.join(work, "game")
        os.makedirs(os.path.join(self.game, "TCLS"))
        os.makedirs(os.path.join(self.game, "Game"))
        with open(os.path.join(self.game, "TCLS", "Client.exe"), "wb") as f:
            f.write(b"MZ")
        with open(os.path.join(self.game, "Game", "ClientZips.txt"), "wb") as f:
            f.write(b"a.zip\r\n")
        self.config = os.path.join(work, "config.ini")
        with open(self.config, "wb") as f:
            keys = ["更新公告", "下载开关", "战绩查询", "周免英雄"]
            f.write(("[网络]\r\n" + "".join(f"{k}=http://127.0.0.1:1/\r\n" for k in keys)).encode("gbk"))
        self.as_user = []
        self.environment = dict(os.environ, HOME=os.path.join(work, "home"), XDG_CACHE_HOME=os.path.join(work, "cache"),
                                XDG_CONFIG_HOME=os.path.join(work, "config"),
                                XDG_DATA_HOME=os.path.join(work, "data"), XDG_STATE_HOME=os.path.join(work, "state"),
                                WINEPREFIX=os.path.join(work, "no-prefix"))

    def hand_over(self):
        """Once every file is made: as root, the work folder becomes nobody's and so do the runs."""
        if os.geteuid() != 0:
            return
        self.as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        for folder, _, files in os.walk(self.work):
            for name in [folder] + [os.path.join(folder, f) for f in files]:
                os.chown(name, 65534, 65534)

    def window(self, korvana, *extra):
        return [korvana, "--game", self.game, "--config", self.config, *extra]


class Display:
    """An Xvfb display started with -br (an undrawn window is black) for the life of a with-block."""

    def __init__(self, environment):
        number = 150 + os.getpid() % 100
        self.name = f":{number}"
        self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x800x24", "-br", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):  # until the server listens
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.05)
        time.sleep(0.2)
        environment["DISPLAY"] = self.name

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait()


def first_frame_ms(folder, probe, argv):
    out = subprocess.run(folder.as_user + [probe] + argv, stdout=subprocess.PIPE, env=folder.environment,
                         check=True, text=True).stdout
    return float(out.split()[0])


def measure(programs, rounds):
    """programs: name -> function giving one figure. Returns name -> list of figures by round."""
    figures = {name: [] for name in programs}
    names = list(programs)
    for r in range(rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            figures[name].append(programs[name]())
    return figures


def median_ratio(figures, name, reference):
    return statistics.median(a / b for a, b in zip(figures[name], figures[reference]))
