#!/usr/bin/env python3
"""How far an operation wanders through the sources: the calls from one source file of src/ into
another made while a library mount and a repair run, counted by callgrind on the real program.

    bench/operation_calls.py KORVANA [KORVANA...]

Each program (a build's src/app/korvana) works on a fresh copy of the demo game folder:
`library mount 我的界面.zip` (collected inside mountLibraryPackage) and, after a game update
took the mounted package's line out of the list, `--yes check --repair` (inside repairGameState).
A call from a function of one file into a function of another, and its return, is one step out
of a file and one back into a file already left; calls within a file, and into the standard
library or other libraries, are not counted. Functions inlined from headers count where they
were inlined. Prints, per program and operation, the files entered, the cross-file calls as they ran (each
with its return) and the distinct ones (each caller-callee pair once: what a reader follows).
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile


def cross_file_calls(profile):
    files, calls, edges = set(), 0, set()
    caller_file = None
    callee_file = None
    caller = callee = None
    pending_calls = None
    names = {}
    functions = {}

    def resolve(kind, value):
        # "(id) name" defines an id, "(id)" refers to it
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            return value
        table = names if kind == "fl" else functions
        if m.group(2) is not None:
            table[m.group(1)] = os.path.normpath(m.group(2)) if kind == "fl" else m.group(2)
        return table.get(m.group(1), value)

    def ours(path):
        # Cached objects may name the folder of the build that compiled them first.
        return bool(path) and path.startswith("/") and "/src/" in path and not path.startswith(("/usr/", "/build/"))

    with open(profile, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fl="):
                caller_file = resolve("fl", line[3:])
                callee_file = None
            elif line.startswith(("cfi=", "cfl=")):
                callee_file = resolve("fl", line[4:])
            elif line.startswith("fn="):
                callee_file = None
                caller = resolve("fn", line[3:])
                if ours(caller_file):
                    files.add(caller_file)
            elif line.startswith("cfn="):
                callee = resolve("fn", line[4:])
            elif line.startswith("calls="):
                pending_calls = int(line.split("=")[1].split()[0])
            elif pending_calls is not None:
                if ours(caller_file) and ours(callee_file) and caller_file != callee_file:
                    calls += pending_calls
                    edges.add((caller, callee))
                pending_calls = None
                callee_file = None
    return len(files), calls, len(edges)


def run(korvana, args, folder, toggle, env):
    with tempfile.TemporaryDirectory() as out:
        profile = os.path.join(out, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile,
                        "--toggle-collect=" + toggle, "--compress-strings=yes", "--compress-pos=no",
                        korvana, "--game", folder] + args,
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return cross_file_calls(profile)


def main():
    programs = [os.path.abspath(p) for p in sys.argv[1:]]
    if not programs:
        raise SystemExit(__doc__)
    if not shutil.which("valgrind"):
        raise SystemExit("valgrind is needed (apt-get install valgrind)")
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), XDG_STATE_HOME=os.path.join(work, "state"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        subprocess.run([programs[0], "--demo", "status"], env=env, check=True, stdout=subprocess.DEVNULL)
        demo = os.path.join(work, "data", "korvana", "demo")
        results = collections.OrderedDict()
        for korvana in programs:
            mount_folder = os.path.join(work, "mount")
            shutil.rmtree(mount_folder, ignore_errors=True)
            shutil.copytree(demo, mount_folder, symlinks=True)
            mount = run(korvana, ["library", "mount", "我的界面.zip"], mount_folder, "*mountLibraryPackage*", env)
            repair_folder = os.path.join(work, "repair")
            shutil.rmtree(repair_folder, ignore_errors=True)
            shutil.copytree(demo, repair_folder, symlinks=True)
            listing = os.path.join(repair_folder, "Game", "ClientZips.txt")
            with open(listing, "rb") as f:
                lines = f.read().split(b"\r\n")
            with open(listing, "wb") as f:
                f.write(b"\r\n".join(l for l in lines if not l.startswith(b"Korvana\\")))
            repair = run(korvana, ["--yes", "check", "--repair"], repair_folder, "*repairGameState*", env)
            results[korvana] = (mount, repair)
        for korvana, outcomes in results.items():
            print(korvana)
            for name, (files, calls, edges) in zip(("library mount", "repair"), outcomes):
                print(f"  {name}: {files} files entered, {calls} cross-file calls and returns, "
                      f"{edges} distinct cross-file calls (caller and callee)")


if __name__ == "__main__":
    main()
