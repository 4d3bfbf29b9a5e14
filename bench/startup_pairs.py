#!/usr/bin/env python3
"""The window's first frame of several builds in paired rounds, against the bare SDL2 window.

    bench/startup_pairs.py ROUNDS BUILD [BUILD ...]

Each BUILD is a build folder (or any folder with src/app/korvana and src/app/korvana-window), such
as one of an older commit in a git worktree. A round runs `korvana --game G` of every build at
scale 1 and at scale 2, and the bare window, in an order that turns from round to round: a
machine's swings hit every build alike. Prints, per build and scale, the median first frame, the
median of its ratios to the bare window within each round, and the slowest run. The probe and
the bare window are those of the first build.
"""
import os
import shutil
import statistics
import sys
import tempfile

from startup_setup import Display, StartupFolder, first_frame_ms, measure, median_ratio

rounds = int(sys.argv[1])
builds = [os.path.realpath(b) for b in sys.argv[2:]]
probe = os.path.join(builds[0], "bench/first_frame_probe")
bare = os.path.join(builds[0], "bench/bare_sdl_window")

work = tempfile.mkdtemp()
try:
    folder = StartupFolder(work)
    folder.hand_over()
    programs = {}
    for scale in ("1", "2"):
        for build in builds:
            argv = folder.window(os.path.join(build, "src/app/korvana"), "--scale", scale)
            programs[f"{build} @{scale}"] = lambda argv=argv: first_frame_ms(folder, probe, argv)
    programs["bare"] = lambda: first_frame_ms(folder, probe, [bare])
    with Display(folder.environment):
        figures = measure(programs, rounds)
    for name, runs in figures.items():
        print(f"{name:40} median {statistics.median(runs):6.1f} ms   ratio {median_ratio(figures, name, 'bare'):.2f}"
              f"   slowest {max(runs):6.1f} ms")
finally:
    shutil.rmtree(work)
