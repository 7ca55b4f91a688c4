#!/usr/bin/env python3
"""Side-by-side measurements of the demo launcher, run by scripts/bench.sh under one xvfb-run.

  startup   A = launcher_demo, B = minimal_browser (one window of the launcher's size, loads the
            same page).
            Time from process start to the login page's window load event, which the page
            reports with a tiny beacon (POST /loaded.txt) that this script's own copy of the demo
            server timestamps; and the browser process's VmHWM read from /proc at that moment.
            Each run starts with fresh private folders: a first start.
  startup-kept  the same, but each program keeps its private folders (settings, cookies,
            cache) from one run to the next: a later start.
  startup-framed  a later start against framed_browser instead: the same engine in the frame
            that the launcher's window must have (menus, tab bar, progress line, shown before the
            load), so the ratio is what the launcher itself adds.
  shutdown  A = collect sink answers at once, B = collect sink never answers. The launcher is
            closed through File > Quit with xdotool (alt+f, Up, Return); the time runs from the
            Return key to the end of the process.

Runs alternate A B A B ..., with private HOME/XDG folders; medians and ratios last.
"""
import argparse
import importlib.util
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import ThreadingHTTPServer
from urllib.parse import urlsplit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEEP_LOGS = None


def load_demo_server():
    found = importlib.util.spec_from_file_location("demo_server", os.path.join(ROOT, "demo", "server.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


demo = load_demo_server()


class BenchServer:
    """demo/server.py's site and sink, plus the load beacon and a sink that can hang."""

    def __init__(self, port):
        self.beacon = threading.Event()
        self.beacon_time = None
        self.beacon_body = b""
        # Extra pages and beacons of other benchmarks: callables (handler, path) -> True when answered.
        self.get_hook = None
        self.post_hook = None
        self.hang = False
        self.release = threading.Event()
        self.collected = []
        owner = self

        class Handler(demo.Handler):
            def do_GET(self):
                if owner.get_hook and owner.get_hook(self, urlsplit(self.path).path):
                    return
                super().do_GET()

            def do_POST(self):
                path = urlsplit(self.path).path
                if owner.post_hook and owner.post_hook(self, path):
                    return
                if path == "/loaded.txt":
                    owner.beacon_time = time.monotonic()
                    length = int(self.headers.get("Content-Length") or 0)
                    owner.beacon_body = self.rfile.read(length) if length > 0 else b""
                    owner.beacon.set()
                    self.send_response(204)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if path.startswith("/collect/"):
                    length = int(self.headers.get("Content-Length") or 0)
                    body = self.rfile.read(length) if length > 0 else b""
                    try:
                        owner.collected.append(json.loads(body.decode("utf-8")))
                    except ValueError:
                        pass
                    if owner.hang:
                        owner.release.wait()  # never answers while the run lasts
                        return
                    self.send_response(204)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                super().do_POST()

            def log_message(self, fmt, *args):
                pass

        ThreadingHTTPServer.daemon_threads = True
        self.httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def reset(self, hang=False):
        self.release.set()
        self.release = threading.Event()
        self.hang = hang
        self.beacon.clear()
        self.beacon_time = None
        self.beacon_body = b""
        self.collected = []


class Run:
    """One program started with fresh private folders, in a process group of its own."""

    def __init__(self, argv, seed_identity, profile=None):
        # profile: a folder kept from one run to the next (a later start); None: a first start.
        self.kept = profile is not None
        self.dir = profile or tempfile.mkdtemp(prefix="launcher-bench.")
        env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[name] = os.path.join(self.dir, sub)
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        # Never the user's session bus (and keyring).
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.dir, "no-session-bus")
        conf = os.path.join(env["XDG_CONFIG_HOME"], "Veltrix GmbH", "Corsairgale Demo.conf")
        if seed_identity and not os.path.exists(conf):
            # A known player (instance 7, user 12345): the launcher then posts its events.
            os.makedirs(os.path.dirname(conf), exist_ok=True)
            with open(conf, "w") as f:
                f.write("[General]\ninstallerFilePath=C:/Downloads/CorsairgaleSetup.7.12345.exe\n")
        self.log = open(os.path.join(self.dir, "output.log"), "wb")
        self.end_time = None
        self.start_time = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     cwd=os.path.dirname(argv[0]), start_new_session=True)
        threading.Thread(target=self._wait, daemon=True).start()

    def _wait(self):
        self.proc.wait()
        self.end_time = time.monotonic()

    def status_kb(self, field):
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def finish(self, note=""):
        if KEEP_LOGS:
            self.log.flush()
            name = "%03d-%s.log" % (len(os.listdir(KEEP_LOGS)), os.path.basename(self.proc.args[0]))
            with open(os.path.join(KEEP_LOGS, name), "w") as out, open(self.log.name, errors="replace") as log:
                out.write(log.read())
                if note:
                    out.write("harness: %s\n" % note)
        for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.proc.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline:
                try:
                    os.killpg(self.proc.pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)
            else:
                continue
            break
        self.proc.wait()
        self.log.close()
        if not self.kept:
            shutil.rmtree(self.dir, ignore_errors=True)


def process_stats():
    """(pid, fields of /proc/<pid>/stat after the command name) of every process there is.

    fields[0] is the state, [1] the parent, [2] the process group, [11] and [12] user and system
    time in clock ticks."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                yield int(entry), f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20)


def start_and_load(server, argv, seed_identity=True, timeout=90, profile=None):
    server.reset(hang=server.hang)
    run = Run(argv, seed_identity, profile)
    if not server.beacon.wait(timeout):
        run.finish()
        raise RuntimeError("no load beacon from %s" % argv[0])
    return run


def measure_startup(server, argv, profile=None):
    server.reset()
    run = start_and_load(server, argv, profile=profile)
    seconds = server.beacon_time - run.start_time
    hwm = run.status_kb("VmHWM")
    run.finish("load beacon at +%.3f s, VmHWM %s kB" % (seconds, hwm))
    return seconds, hwm


def measure_shutdown(server, argv, hang):
    server.reset(hang=hang)
    run = start_and_load(server, argv)
    # Let the start-up events go out (the service batches one second after the first event).
    time.sleep(2.5)
    found = xdotool("search", "--sync", "--onlyvisible", "--pid", str(run.proc.pid))
    window = found.stdout.split()[0] if found.stdout.split() else None
    if not window:
        run.finish()
        raise RuntimeError("launcher window not found")
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "alt+f")
    time.sleep(0.5)
    xdotool("key", "Up")
    time.sleep(0.3)
    closed_at = time.monotonic()
    closed_at_boot = time.clock_gettime(time.CLOCK_BOOTTIME)
    xdotool("key", "Return")
    deadline = closed_at + 15
    while run.end_time is None and time.monotonic() < deadline:
        time.sleep(0.01)
    ended = run.end_time
    steps = [e.get("eventParams", {}).get("clientFunnelStep") for e in server.collected]
    run.finish("Return at +%.3f s (boot clock %.3f), process ended at +%s s after start"
               % (closed_at - run.start_time, closed_at_boot,
                  "%.3f" % (ended - run.start_time) if ended else "?"))
    if ended is None:
        raise RuntimeError("launcher did not end after File > Quit")
    return ended - closed_at, steps


def median(values):
    return statistics.median(values)


def report(title, name_a, name_b, a, b, unit, fmt="%.3f"):
    ma, mb = median(a), median(b)
    print("%s\n  A %-24s median %s %s   runs: %s" % (title, name_a, fmt % ma, unit, " ".join(fmt % v for v in a)))
    print("  B %-24s median %s %s   runs: %s" % (name_b, fmt % mb, unit, " ".join(fmt % v for v in b)))
    print("  ratio A/B of medians: %.3f" % (ma / mb))
    ratios = [x / y for x, y in zip(a, b)]
    print("  median of pairwise ratios A/B: %.3f" % median(ratios))
    sys.stdout.flush()
    return ma, mb


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder with launcher_demo, minimal_browser and framed_browser")
    parser.add_argument("--port", type=int, required=True, help="the demo launcher's GameURL port")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--size", default="1024x768",
                        help="the yardsticks' window size: the demo configuration's ScreenResolution")
    parser.add_argument("--keep-logs", metavar="DIR", help="keep each run's output here")
    parser.add_argument("what", nargs="*", default=["startup", "shutdown"])
    args = parser.parse_args()
    global KEEP_LOGS
    if args.keep_logs:
        os.makedirs(args.keep_logs, exist_ok=True)
        KEEP_LOGS = args.keep_logs

    url = "http://127.0.0.1:%d/" % args.port
    launcher = [os.path.join(args.bin, "launcher_demo")]
    minimal = [os.path.join(args.bin, "minimal_browser"), url, args.size]
    framed = [os.path.join(args.bin, "framed_browser"), url, args.size]
    server = BenchServer(args.port)
    print("display %s, %d pairs, page %s" % (os.environ.get("DISPLAY"), args.pairs, url))

    for case in ("startup", "startup-kept", "startup-framed"):
        if case not in args.what:
            continue
        # A later start: each program keeps its own profile (settings, cookies, cache) from run to run.
        kept = case != "startup"
        yardstick = framed if case == "startup-framed" else minimal
        profiles = {}
        for name in ("launcher", "yardstick"):
            profiles[name] = tempfile.mkdtemp(prefix="launcher-bench-profile.") if kept else None
        # One unmeasured run of each first: disk caches (and kept profiles) warm for both alike.
        measure_startup(server, launcher, profiles["launcher"])
        measure_startup(server, yardstick, profiles["yardstick"])
        times_a, times_b, mem_a, mem_b = [], [], [], []
        for i in range(args.pairs):
            t, m = measure_startup(server, launcher, profiles["launcher"])
            times_a.append(t)
            mem_a.append(m / 1024.0)
            t, m = measure_startup(server, yardstick, profiles["yardstick"])
            times_b.append(t)
            mem_b.append(m / 1024.0)
            print("  pair %2d: start-up %.3f s / %.3f s, VmHWM %.1f MiB / %.1f MiB"
                  % (i + 1, times_a[-1], times_b[-1], mem_a[-1], mem_b[-1]))
            sys.stdout.flush()
        what = "later start (profile kept)" if kept else "first start (new profile)"
        name_b = os.path.basename(yardstick[0])
        report(what + ": start-up to login page load (s)", "launcher_demo", name_b, times_a, times_b, "s")
        report(what + ": peak resident memory VmHWM at load (MiB)", "launcher_demo", name_b, mem_a, mem_b,
               "MiB", "%.1f")
        for profile in profiles.values():
            if profile:
                shutil.rmtree(profile, ignore_errors=True)

    if "shutdown" in args.what:
        fast, hang = [], []
        for i in range(args.pairs):
            t, steps = measure_shutdown(server, launcher, hang=False)
            if "launcher_closed" not in steps:
                print("  warning: no launcher_closed event reached the answering sink: %s" % steps)
            fast.append(t)
            t, _ = measure_shutdown(server, launcher, hang=True)
            hang.append(t)
            print("  pair %2d: shutdown %.3f s (sink answers) / %.3f s (sink never answers)" % (i + 1, fast[-1], hang[-1]))
            sys.stdout.flush()
        report("shutdown, File > Quit to process end (s)", "sink answers at once", "sink never answers", fast, hang, "s")
        print("  max: %.3f s / %.3f s" % (max(fast), max(hang)))
    server.reset()
    server.httpd.shutdown()


if __name__ == "__main__":
    main()
