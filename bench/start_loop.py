#!/usr/bin/env python3
"""Starts the demo launcher again and again and looks for a start that never reaches its page.

  start_loop.py --program qt6=build/bin --program qt5=build-qt5/bin --port 18791 --starts 300
                [--load-every 3] [--timeout 20] --logs DIR

Each start gets fresh private HOME/XDG folders (every fourth one keeps the folders of the build's
previous start: a later start), the engine's own log on stderr (--enable-logging=stderr), and
--timeout seconds to the login page's load beacon (POST /loaded.txt). Every --load-every'th start
runs while two busy loops hold both cores. A start that does not reach the beacon in time gets a
backtrace of every thread of every process of the launcher (gdb), then is ended; its log, the
backtraces and the demo server's requests are kept in DIR. Run by scripts/bench.sh under Xvfb
(`scripts/bench.sh start-loop`), or alone under xvfb-run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402


def busy_loops(count):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def group_pids(pgid):
    return [pid for pid, fields in bench.process_stats() if len(fields) > 2 and fields[2] == str(pgid)]


def backtraces(pgid, out):
    with open(out, "w") as f:
        for pid in group_pids(pgid):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as c:
                    cmdline = c.read().replace(b"\0", b" ").decode(errors="replace")
            except OSError:
                continue
            f.write("=== process %d: %s\n" % (pid, cmdline[:300]))
            f.flush()
            result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                                     "-ex", "thread apply all bt"],
                                    capture_output=True, text=True, timeout=120)
            f.write(result.stdout)
            f.write(result.stderr[-2000:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", action="append", required=True, metavar="NAME=BIN",
                        help="a build's bin folder with launcher_demo; several alternate")
    parser.add_argument("--port", type=int, required=True, help="the demo launchers' GameURL port")
    parser.add_argument("--starts", type=int, default=300, help="starts in all, shared by the programs")
    parser.add_argument("--load-every", type=int, default=3, help="every N'th start under CPU load (0: none)")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--logs", required=True, help="folder for the logs of hung starts and the summary")
    args = parser.parse_args()
    os.makedirs(args.logs, exist_ok=True)
    programs = [(name, os.path.abspath(folder)) for name, folder in (p.split("=", 1) for p in args.program)]
    server = bench.BenchServer(args.port)
    first_request = {}

    def note_request(handler, path):
        first_request.setdefault("t", time.monotonic())
        return False
    server.get_hook = note_request

    kept = {name: tempfile.mkdtemp(prefix="launcher-startloop.") for name, _ in programs}
    results = {name: [] for name, _ in programs}
    hung = []
    for i in range(args.starts):
        name, folder = programs[i % len(programs)]
        loaded = args.load_every > 0 and i % args.load_every == args.load_every - 1
        later = i % 4 == 3
        load = busy_loops(2) if loaded else []
        first_request.clear()
        server.reset()
        os.environ["QTWEBENGINE_CHROMIUM_FLAGS"] = "--enable-logging=stderr --log-level=0"
        run = bench.Run([os.path.join(folder, "launcher_demo")], True, kept[name] if later else None)
        reached = server.beacon.wait(args.timeout)
        kind = "%s %s%s" % (name, "later" if later else "first", " loaded" if loaded else "")
        if reached:
            seconds = server.beacon_time - run.start_time
            results[name].append(seconds)
            print("start %3d %-18s page after %.3f s" % (i + 1, kind, seconds))
        else:
            ended = run.proc.poll() is not None
            request = "t" in first_request
            stem = os.path.join(args.logs, "hang-%03d-%s" % (i + 1, name))
            if not ended:
                backtraces(run.proc.pid, stem + "-backtraces.txt")
            run.log.flush()
            shutil.copy(run.log.name, stem + "-launcher.log")
            hung.append((i + 1, kind, ended, request))
            print("start %3d %-18s NO PAGE within %.0f s (%s, %s); logs: %s-*"
                  % (i + 1, kind, args.timeout, "process ended" if ended else "process running",
                     "a request reached the site" if request else "no request at all", stem))
        sys.stdout.flush()
        run.finish()
        for p in load:
            p.kill()
            p.wait()
    for folder in kept.values():
        shutil.rmtree(folder, ignore_errors=True)
    server.httpd.shutdown()

    lines = ["starts tried: %d; reached the page: %d; did not: %d"
             % (args.starts, sum(len(v) for v in results.values()), len(hung))]
    for name, times in results.items():
        if times:
            lines.append("  %s: %d reached; median %.3f s, slowest %.3f s"
                         % (name, len(times), statistics.median(times), max(times)))
    for number, kind, ended, request in hung:
        lines.append("  start %d (%s): no page; %s; %s" % (number, kind, "ended" if ended else "still running",
                                                         "requests made" if request else "no request"))
    print("\n".join(lines))
    with open(os.path.join(args.logs, "summary.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return 1 if hung else 0


if __name__ == "__main__":
    sys.exit(main())
