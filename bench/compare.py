#!/usr/bin/env python3
"""Later start (kept profiles) of several programs, interleaved, to compare builds of the launcher.

  xvfb-run -a -s "-screen 0 1920x1080x24" env QTWEBENGINE_DISABLE_SANDBOX=1 \\
      bench/compare.py --port 18791 --rounds 20 PROGRAM...

Each PROGRAM is a launcher binary built with GameURL http://127.0.0.1:PORT/ (a copy of
build-bench/bin/launcher_demo from another tree, say), or "minimal" / "framed" for the yardsticks
in --bin. Every round starts each program once, in a new random order, so that a machine that
slows down or speeds up during the run affects all of them alike. Ratios are against the first
PROGRAM: of the medians, and the median of the per-round ratios.
"""
import argparse
import os
import random
import shutil
import statistics
import tempfile

import bench


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(bench.ROOT, "build-bench", "bin"),
                        help="folder with minimal_browser and framed_browser")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--size", default="1024x768")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    url = "http://127.0.0.1:%d/" % args.port
    yardsticks = {"minimal": "minimal_browser", "framed": "framed_browser"}

    def argv(program):
        if program in yardsticks:
            return [os.path.join(args.bin, yardsticks[program]), url, args.size]
        return [os.path.abspath(program)]

    server = bench.BenchServer(args.port)
    profiles = [tempfile.mkdtemp(prefix="launcher-compare.") for _ in args.programs]
    try:
        for program, profile in zip(args.programs, profiles):
            bench.measure_startup(server, argv(program), profile)  # warms caches, creates the profile
        times = [[] for _ in args.programs]
        for _ in range(args.rounds):
            order = list(range(len(args.programs)))
            random.shuffle(order)
            for k in order:
                seconds, _ = bench.measure_startup(server, argv(args.programs[k]), profiles[k])
                times[k].append(seconds)
        base = statistics.median(times[0])
        for program, runs in zip(args.programs, times):
            pairwise = statistics.median([a / b for a, b in zip(runs, times[0])])
            print("%-32s median %.3f s  ratio %.3f  per-round %.3f  runs %.3f-%.3f"
                  % (os.path.basename(program), statistics.median(runs), statistics.median(runs) / base,
                     pairwise, min(runs), max(runs)))
    finally:
        server.httpd.shutdown()
        for profile in profiles:
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
