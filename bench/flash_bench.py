#!/usr/bin/env python3
"""Side-by-side Flash measurements, run by scripts/bench.sh under one xvfb-run.

  flash       A = launcher_demo (and, with --bin-qt5, its Qt 5 build, in turn within each round),
              B = Debian's chromium: time from the navigation's start to a
              movie's first frame, on a first visit and on a repeat visit of the same page in the
              same process. The page embeds a `colours --signal firstFrame` movie; its
              firstFrame() beacons performance.now() and then loads the page again (?visit=2).
              Both get the same page from this script's server at the launcher's GameURL (the
              server root); for chromium the page also loads /ruffle/ruffle.js, the launcher's
              own Ruffle files served by the site with ordinary HTTP caching headers, while the
              launcher brings the same files itself.
  flash-cost  A = launcher_demo with the player, B = the same launcher built without it: the
              login page (no Flash content) from the navigation's start to its load event, the
              time from process start to that load beacon, and peak resident memory (VmHWM) of
              the browser process and of it plus its render processes, read at the beacon.

Runs alternate A B A B ..., each with fresh private HOME/XDG folders; medians and ratios last.
"""
import argparse
import email.utils
import hashlib
import json
import os
import shutil
import tempfile
import sys
import threading
import time
from urllib.parse import parse_qs, urlsplit

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "scripts"))
import bench  # noqa: E402
import swfgen  # noqa: E402

# Chromium as a player would run it, minus what talks to Google; root needs --no-sandbox.
CHROMIUM_SWITCHES = [
    "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic",
    "--window-size=1024,768", "--window-position=0,0",
    # The launcher turns the engine's "playback needs a gesture" rule off for its pages.
    "--autoplay-policy=no-user-gesture-required",
]

# What the launcher's page script gives the player (FlashPlayerScript::playerConfig); the launcher
# puts its own over it, so both pages carry it.
PLAYER_CONFIG = {"autoplay": "on", "unmuteOverlay": "hidden", "splashScreen": False, "logLevel": "warn"}

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Corsairgale - Flash</title>
<script>
  window.RufflePlayer = {config: %(config)s};
  function renderer() {
    var c = document.createElement('canvas'), gl = c.getContext('webgl2') || c.getContext('webgl');
    if (!gl) return 'no WebGL';
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  }
  // Called by a movie that counts its frames (swfgen's parade), every 30th frame.
  function frames(n) {
    navigator.sendBeacon('/flash-frames.txt', JSON.stringify({n: n, ms: performance.now()}));
  }
  // Called by the movie on its first frame (ExternalInterface).
  function firstFrame() {
    var visit = /[?&]visit=2/.test(location.search) ? 2 : 1;
    navigator.sendBeacon('/first-frame.txt', JSON.stringify(
        {visit: visit, ms: performance.now(), wasm: typeof WebAssembly, renderer: renderer()}));
    if (visit === 1)
      setTimeout(function () { location.href = '/?visit=2'; }, 0);
  }
</script>
%(player)s</head>
<body>
<object id="movie" type="application/x-shockwave-flash" data="/first-frame.swf" width="400" height="300">
  <param name="movie" value="/first-frame.swf">
  <param name="allowScriptAccess" value="always">
  <p>No Flash.</p>
</object>
</body>
</html>
"""


def served_player_files(folder):
    return sorted(n for n in os.listdir(folder)
                  if n == "ruffle.js" or (n.startswith("core.ruffle.") and n.endswith(".js")) or n.endswith(".wasm"))


class FlashSite:
    """The Flash page at the server root, the movie, the site's copy of Ruffle and the beacons."""

    def __init__(self, server, player_dir, movie=None):
        self.server = server
        self.player_dir = player_dir
        self.site_player = False  # the page loads /ruffle/ruffle.js (chromium) or not (launcher)
        self.flash_page = False
        movie = movie or swfgen.build("colours", signal="firstFrame")
        self.files = {"/first-frame.swf": (movie, "application/x-shockwave-flash")}
        for name in served_player_files(player_dir):
            with open(os.path.join(player_dir, name), "rb") as f:
                self.files["/ruffle/" + name] = (f.read(), "application/wasm" if name.endswith(".wasm") else "text/javascript")
        self.modified = email.utils.formatdate(time.time() - 86400, usegmt=True)
        self.lock = threading.Lock()
        self.frames = {}
        self.ticks = []  # (frames played, page's ms, arrival time.monotonic()) of the playing movie
        self.requests = []
        self.done = threading.Event()
        server.get_hook = self.get
        server.post_hook = self.post

    def reset(self, flash_page, site_player):
        with self.lock:
            self.flash_page = flash_page
            self.site_player = site_player
            self.frames = {}
            self.ticks = []
            self.requests = []
            self.done.clear()

    def page(self):
        player = '<script src="/ruffle/ruffle.js"></script>\n' if self.site_player else ""
        return PAGE % {"config": json.dumps(PLAYER_CONFIG), "player": player}

    def get(self, handler, path):
        with self.lock:
            self.requests.append(path)
        if path == "/" and self.flash_page:
            self.answer(handler, self.page().encode(), "text/html; charset=utf-8", {"Cache-Control": "no-cache"})
            return True
        if path in self.files:
            body, kind = self.files[path]
            tag = '"%s"' % hashlib.sha256(body).hexdigest()[:32]
            # Ordinary caching headers of a static file: fresh for a day, then revalidated.
            headers = {"Cache-Control": "public, max-age=86400", "ETag": tag, "Last-Modified": self.modified}
            if handler.headers.get("If-None-Match") == tag:
                handler.send_response(304)
                for k, v in headers.items():
                    handler.send_header(k, v)
                handler.end_headers()
                return True
            self.answer(handler, body, kind, headers)
            return True
        return False

    @staticmethod
    def answer(handler, body, kind, headers):
        handler.send_response(200)
        handler.send_header("Content-Type", kind)
        handler.send_header("Content-Length", str(len(body)))
        for k, v in headers.items():
            handler.send_header(k, v)
        handler.end_headers()
        handler.wfile.write(body)

    def post(self, handler, path):
        if path not in ("/first-frame.txt", "/flash-frames.txt"):
            return False
        length = int(handler.headers.get("Content-Length") or 0)
        body = handler.rfile.read(length) if length > 0 else b""
        handler.send_response(204)
        handler.send_header("Content-Length", "0")
        handler.end_headers()
        try:
            report = json.loads(body.decode("utf-8"))
        except ValueError:
            return True
        if path == "/flash-frames.txt":
            with self.lock:
                self.ticks.append((report.get("n", 0), report.get("ms", 0.0), time.monotonic()))
            return True
        with self.lock:
            self.frames[report.get("visit")] = report
            if 1 in self.frames and 2 in self.frames:
                self.done.set()
        return True


def chromium_argv(chromium, profile, url, gpu):
    return [chromium, "--no-sandbox", "--user-data-dir=" + profile, *CHROMIUM_SWITCHES, *gpu, url]


def measure_flash(site, argv, site_player, timeout=120):
    site.server.reset()
    site.reset(flash_page=True, site_player=site_player)
    run = bench.Run(argv(), seed_identity=True) if callable(argv) else bench.Run(argv, seed_identity=True)
    ok = site.done.wait(timeout)
    frames = dict(site.frames)
    run.finish("first frames %s; requests %s" % (json.dumps(frames), " ".join(site.requests)))
    if not ok:
        raise RuntimeError("no first-frame beacons from %s (got %s; requests %s)"
                           % (run.proc.args[0], frames, site.requests))
    return frames[1], frames[2]


def process_tree_hwm(root_pid):
    """VmHWM of the program's process, and of it plus its render processes (kB).

    Render processes are forked by a zygote (a child of the program) and keep the zygote's
    command line, so they are told by their parent: the program's grandchildren in its group."""
    procs = {}
    for pid, fields in bench.process_stats():
        if int(fields[2]) != root_pid:
            continue
        try:
            with open("/proc/%d/status" % pid) as f:
                hwm = next((int(line.split()[1]) for line in f if line.startswith("VmHWM:")), None)
        except (OSError, IndexError, ValueError):
            continue
        if hwm is not None:
            procs[pid] = (int(fields[1]), hwm)
    own = procs.get(root_pid, (0, None))[1]
    renderers = sum(hwm for pid, (ppid, hwm) in procs.items() if ppid != root_pid and ppid in procs)
    return own, (own or 0) + renderers


def measure_cost(site, argv):
    site.server.reset()
    site.reset(flash_page=False, site_player=False)
    run = bench.start_and_load(site.server, argv)
    since_start = site.server.beacon_time - run.start_time
    own, total = process_tree_hwm(run.proc.pid)
    try:
        load_ms = float(site.server.beacon_body.decode())
    except ValueError:
        load_ms = float("nan")
    run.finish("load event %.1f ms after navigation start, beacon at +%.3f s, VmHWM %s kB, with renderers %s kB"
               % (load_ms, since_start, own, total))
    return load_ms, since_start, own / 1024.0, total / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="folder with launcher_demo and flashplayer/")
    parser.add_argument("--bin-noflash", help="folder with launcher_demo built without the player (flash-cost)")
    parser.add_argument("--bin-qt5", help="folder with launcher_demo built against Qt 5 (flash: measured as well)")
    parser.add_argument("--port", type=int, required=True, help="the demo launchers' GameURL port")
    parser.add_argument("--pairs", type=int, default=10)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromium-gpu", default="--use-gl=angle --use-angle=gl",
                        help="chromium's GL switches (default: Mesa's GL through GLX, software under Xvfb, as the launcher)")
    parser.add_argument("--keep-logs", metavar="DIR", help="keep each run's output here")
    parser.add_argument("what", nargs="*", default=["flash", "flash-cost"])
    args = parser.parse_args()
    if args.keep_logs:
        os.makedirs(args.keep_logs, exist_ok=True)
        bench.KEEP_LOGS = args.keep_logs

    url = "http://127.0.0.1:%d/" % args.port
    launcher = [os.path.join(args.bin, "launcher_demo")]
    server = bench.BenchServer(args.port)
    site = FlashSite(server, os.path.join(args.bin, "flashplayer"))
    print("display %s, %d pairs, page %s" % (os.environ.get("DISPLAY"), args.pairs, url))

    if "flash" in args.what:
        gpu = args.chromium_gpu.split()
        profiles = []

        def chromium():
            # The user data folder lives in the run's own private folder; one per run, fresh.
            profile = tempfile.mkdtemp(prefix="launcher-bench-chromium.")
            profiles.append(profile)
            return chromium_argv(args.chromium, profile, url, gpu)

        print("chromium: %s" % " ".join(chromium_argv(args.chromium, "<fresh folder>", url, gpu)))
        # Each launcher build against chromium, all of them in turn within every round.
        sides = [("launcher_demo", launcher, False)]
        if args.bin_qt5:
            sides.append(("launcher_demo (Qt 5)", [os.path.join(args.bin_qt5, "launcher_demo")], False))
        sides.append(("chromium", chromium, True))
        for _, argv, site_player in sides:
            measure_flash(site, argv, site_player)
        first = {name: [] for name, _, _ in sides}
        again = {name: [] for name, _, _ in sides}
        seen = {}
        for i in range(args.pairs):
            for name, argv, site_player in sides:
                one, two = measure_flash(site, argv, site_player)
                first[name].append(one["ms"] / 1000.0)
                again[name].append(two["ms"] / 1000.0)
                seen[name] = one["renderer"]
            print("  round %2d: first visit %s; repeat visit %s"
                  % (i + 1, " / ".join("%.3f s" % first[n][-1] for n, _, _ in sides),
                     " / ".join("%.3f s" % again[n][-1] for n, _, _ in sides)))
            sys.stdout.flush()
            while profiles:
                shutil.rmtree(profiles.pop(), ignore_errors=True)
        print("  WebGL renderer seen by the page: %s" % ", ".join("%s: %s" % kv for kv in seen.items()))
        for name, _, _ in sides[:-1]:
            bench.report("Flash, first visit: navigation start to the movie's first frame (s)",
                         name, "chromium + site's Ruffle", first[name], first["chromium"], "s")
            bench.report("Flash, repeat visit (same process): navigation start to first frame (s)",
                         name, "chromium + site's Ruffle", again[name], again["chromium"], "s")

    if "flash-cost" in args.what:
        if not args.bin_noflash:
            parser.error("flash-cost needs --bin-noflash")
        without = [os.path.join(args.bin_noflash, "launcher_demo")]
        measure_cost(site, launcher)
        measure_cost(site, without)
        cols = {k: ([], []) for k in ("load", "start", "own", "total")}
        for i in range(args.pairs):
            for side, argv in ((0, launcher), (1, without)):
                for key, value in zip(("load", "start", "own", "total"), measure_cost(site, argv)):
                    cols[key][side].append(value)
            print("  pair %2d: load event %.0f / %.0f ms, start to load %.3f / %.3f s, VmHWM %.1f / %.1f MiB, "
                  "with renderers %.1f / %.1f MiB"
                  % (i + 1, *(cols[k][s][-1] for k in ("load", "start", "own", "total") for s in (0, 1))))
            sys.stdout.flush()
        names = ("launcher_demo with player", "launcher_demo without")
        bench.report("login page, navigation start to load event (ms)", *names, *cols["load"], "ms", "%.1f")
        bench.report("login page, process start to load beacon (s)", *names, *cols["start"], "s")
        bench.report("peak resident memory VmHWM of the browser process at load (MiB)", *names, *cols["own"],
                     "MiB", "%.1f")
        bench.report("VmHWM of the browser process plus its render processes (MiB)", *names, *cols["total"],
                     "MiB", "%.1f")
    server.reset()
    server.httpd.shutdown()


if __name__ == "__main__":
    main()
