#!/usr/bin/env python3
"""The engine side by side, run by scripts/bench.sh under one xvfb-run.

Programs (each given with --program NAME=PATH, a launcher_demo; chromium is added unless
--no-chromium), each launcher run in the engine configurations named by --paths (CONFIGURATIONS):
  <NAME>/hardware  the launcher with LAUNCHER_DRAWING_PATH=hardware (Qt Quick's OpenGL scene
                   graph, Chromium's GPU compositing)
  <NAME>/software  the launcher with LAUNCHER_DRAWING_PATH=software (Qt Quick's software backend,
                   Chromium's GPU off)
  <NAME>/auto      the launcher choosing by itself (what a player gets)
  <NAME>/auto-nowebgl  the same with LAUNCHER_FLASH_WEBGL=0
  <NAME>/auto+no2dcanvas  the launcher's choice with --disable-accelerated-2d-canvas
  <NAME>/hw+webgl  the OpenGL path with the engine's block list ignored (WebGL on llvmpipe)
  <NAME>/hw+webgl+swcomp  the same with Chromium's compositing in software
  chromium         Debian's chromium with its own defaults (site pages the same)
  chromium+webgl   the same with --chromium-webgl's switches, when given

Measurements:
  canvas   a 2D canvas game page (sprites, gradients, text) animated with requestAnimationFrame:
           frames per second over 8 s after 2 s of warm-up, and the CPU of the whole process
           tree (browser, GPU and render processes) over the same 8 s, in % of one core.
  flash    the page with a generated movie (parade: twelve moving boxes with a glow, a drop
           shadow and, every other one, the multiply blend mode, 60 frames per second, an
           ExternalInterface beacon on its first frame and every 30th): time from the
           navigation's start to the first frame in a fresh process, then the process tree's CPU
           and the movie's frames per second over 5 s while it plays, the WebGL renderer the page
           sees, and the peak resident memory (VmHWM) of the browser process plus its render
           processes. Chromium gets the launcher's own Ruffle files from the site.
  startup  launchers only: process start to the login page's load beacon (first start).

Rounds alternate the programs; every run has fresh private HOME/XDG folders. Medians last.
"""
import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
import flash_bench  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# The engine configurations a launcher runs in: its environment, over the bench's own.
CONFIGURATIONS = {
    "hardware": {"LAUNCHER_DRAWING_PATH": "hardware"},
    "software": {"LAUNCHER_DRAWING_PATH": "software"},
    "auto": {},
    "auto-nowebgl": {"LAUNCHER_FLASH_WEBGL": "0"},
    "auto+no2dcanvas": {"QTWEBENGINE_CHROMIUM_FLAGS": "--disable-accelerated-2d-canvas"},
    "hw+webgl": {"LAUNCHER_DRAWING_PATH": "hardware", "QTWEBENGINE_CHROMIUM_FLAGS": "--ignore-gpu-blocklist"},
    "hw+webgl+swcomp": {"LAUNCHER_DRAWING_PATH": "hardware",
                        "QTWEBENGINE_CHROMIUM_FLAGS": "--ignore-gpu-blocklist --disable-gpu-compositing"},
}
WARM_UP_MS = 2000
CANVAS_SPAN_MS = 8000
FLASH_CPU_SECONDS = 5.0

CANVAS_PAGE = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Corsairgale - canvas</title>
<style>html, body { margin: 0; background: #102030; }</style></head>
<body>
<canvas id="board" width="1024" height="640"></canvas>
<script>
  var canvas = document.getElementById('board'), g = canvas.getContext('2d');
  var sprites = [];
  for (var i = 0; i < 400; ++i)
    sprites.push({x: (i * 97) % 1024, y: (i * 53) % 640, dx: 1 + i % 5, dy: 1 + i % 3, r: 6 + i % 14,
                  hue: (i * 37) % 360});
  var start = performance.now(), measuredFrom = null, frames = 0;
  function draw(t) {
    var sky = g.createLinearGradient(0, 0, 0, 640);
    sky.addColorStop(0, '#0b3d91'); sky.addColorStop(1, '#f4a259');
    g.fillStyle = sky; g.fillRect(0, 0, 1024, 640);
    for (var i = 0; i < sprites.length; ++i) {
      var s = sprites[i];
      s.x = (s.x + s.dx) % 1024; s.y = (s.y + s.dy) % 640;
      g.fillStyle = 'hsl(' + s.hue + ', 80%, 55%)';
      g.beginPath(); g.arc(s.x, s.y, s.r, 0, 2 * Math.PI); g.fill();
    }
    g.fillStyle = '#fff'; g.font = '20px sans-serif';
    g.fillText('Gold ' + Math.floor(t), 20, 30);
  }
  function frame(t) {
    draw(t);
    if (t - start >= WARM_UP_MS) {
      if (measuredFrom === null) {
        measuredFrom = t; frames = 0;
        navigator.sendBeacon('/canvas-start.txt', '');
      } else {
        ++frames;
        if (t - measuredFrom >= CANVAS_SPAN_MS) {
          navigator.sendBeacon('/canvas-done.txt', JSON.stringify({fps: frames * 1000 / (t - measuredFrom)}));
          return;
        }
      }
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
</script>
</body>
</html>
""".replace("WARM_UP_MS", str(WARM_UP_MS)).replace("CANVAS_SPAN_MS", str(CANVAS_SPAN_MS))


def tree_cpu_seconds(root_pid):
    """User and system CPU time of a process and all its descendants (s)."""
    parents, times = {}, {}
    for pid, fields in bench.process_stats():
        parents[pid] = int(fields[1])
        times[pid] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    total = 0.0
    for pid, cpu in times.items():
        walk = pid
        while walk in parents and walk != root_pid and walk > 1:
            walk = parents[walk]
        if walk == root_pid:
            total += cpu
    return total


class EngineSite:
    """The canvas page at the server root, or the Flash site of flash_bench."""

    def __init__(self, server, player_dir):
        movie = flash_bench.swfgen.build("parade", signal="firstFrame", ticks="frames")
        self.flash = flash_bench.FlashSite(server, player_dir, movie)
        self.server = server
        self.mode = None
        self.lock = threading.Lock()
        self.root_pid = None
        self.marks = {}
        self.done = threading.Event()
        server.get_hook = self.get
        server.post_hook = self.post

    def reset(self, mode, site_player=False):
        self.server.reset()
        with self.lock:
            self.mode = mode
            self.marks = {}
            self.done.clear()
        self.flash.reset(flash_page=(mode == "flash"), site_player=site_player)

    def get(self, handler, path):
        if path == "/" and self.mode == "canvas":
            flash_bench.FlashSite.answer(handler, CANVAS_PAGE.encode(), "text/html; charset=utf-8",
                                         {"Cache-Control": "no-cache"})
            return True
        return self.flash.get(handler, path)

    def post(self, handler, path):
        if path in ("/canvas-start.txt", "/canvas-done.txt"):
            length = int(handler.headers.get("Content-Length") or 0)
            body = handler.rfile.read(length) if length > 0 else b""
            now, cpu = time.monotonic(), tree_cpu_seconds(self.root_pid) if self.root_pid else 0.0
            handler.send_response(204)
            handler.send_header("Content-Length", "0")
            handler.end_headers()
            with self.lock:
                self.marks[path] = (now, cpu, body)
                if path == "/canvas-done.txt":
                    self.done.set()
            return True
        return self.flash.post(handler, path)


class Program:
    def __init__(self, name, argv, env=None, launcher=True, site_player=False):
        self.name, self.argv, self.env, self.launcher, self.site_player = name, argv, env or {}, launcher, site_player
        self.profiles = []

    def start(self):
        argv = self.argv() if callable(self.argv) else self.argv
        saved = {k: os.environ.get(k) for k in self.env}
        os.environ.update(self.env)
        try:
            return bench.Run(argv, seed_identity=True)
        finally:
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v


def measure_canvas(site, program, timeout=60):
    site.reset("canvas")
    run = program.start()
    site.root_pid = run.proc.pid
    try:
        if not site.done.wait(timeout):
            raise RuntimeError("no canvas beacons from %s (got %s)" % (program.name, list(site.marks)))
        (t0, cpu0, _), (t1, cpu1, body) = site.marks["/canvas-start.txt"], site.marks["/canvas-done.txt"]
        fps = json.loads(body.decode())["fps"]
        return fps, 100.0 * (cpu1 - cpu0) / (t1 - t0)
    finally:
        site.root_pid = None
        run.finish()


def measure_flash(site, program, timeout=120):
    site.reset("flash", site_player=program.site_player)
    run = program.start()
    try:
        # The page beacons the first visit's frame and loads itself again; the second visit then
        # plays on while the CPU is read.
        if not site.flash.done.wait(timeout):
            raise RuntimeError("no first-frame beacons from %s (got %s)" % (program.name, site.flash.frames))
        first = site.flash.frames[1]["ms"] / 1000.0
        # The second visit's player has started; what follows is the movie playing.
        time.sleep(1.0)
        cpu0, t0 = tree_cpu_seconds(run.proc.pid), time.monotonic()
        time.sleep(FLASH_CPU_SECONDS)
        cpu1, t1 = tree_cpu_seconds(run.proc.pid), time.monotonic()
        _, memory = flash_bench.process_tree_hwm(run.proc.pid)
        with site.flash.lock:
            ticks = [(n, ms) for n, ms, at in site.flash.ticks if t0 <= at <= t1]
        fps = (ticks[-1][0] - ticks[0][0]) * 1000.0 / (ticks[-1][1] - ticks[0][1]) if len(ticks) > 1 else 0.0
        return first, 100.0 * (cpu1 - cpu0) / (t1 - t0), fps, memory / 1024.0, site.flash.frames[2].get("renderer")
    finally:
        run.finish()


def measure_startup(site, program):
    site.reset(None)
    run = program.start()
    try:
        if not site.server.beacon.wait(90):
            raise RuntimeError("no load beacon from %s" % program.name)
        return site.server.beacon_time - run.start_time
    finally:
        run.finish()


def summary(title, unit, results, fmt="%.2f"):
    print(title)
    for name, values in results.items():
        if values:
            print("  %-26s median %s %s   runs: %s" % (name, fmt % statistics.median(values), unit,
                                                         " ".join(fmt % v for v in values)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", action="append", required=True, metavar="NAME=BIN",
                        help="a label and a folder with launcher_demo and flashplayer/ (repeatable)")
    parser.add_argument("--port", type=int, required=True, help="the demo launchers' GameURL port")
    parser.add_argument("--pairs", type=int, default=5, help="rounds over all programs")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--no-chromium", action="store_true")
    parser.add_argument("--chromium-webgl", default="",
                        help="also run chromium with these switches as 'chromium+webgl' (for instance "
                             "--chromium-webgl=--ignore-gpu-blocklist: WebGL on llvmpipe, the work the launcher's WebGL does)")
    parser.add_argument("--paths", default="hardware,software,auto-nowebgl,auto",
                        help="engine configurations to run the launchers in (%s)" % ", ".join(CONFIGURATIONS))
    parser.add_argument("what", nargs="*", default=["canvas", "flash", "startup"])
    args = parser.parse_args()

    url = "http://127.0.0.1:%d/" % args.port
    labels = [p.split("=", 1) for p in args.program]
    server = bench.BenchServer(args.port)
    site = EngineSite(server, os.path.join(labels[0][1], "flashplayer"))
    programs = []
    for label, folder in labels:
        for path in args.paths.split(","):
            env = dict(CONFIGURATIONS[path])
            if "QTWEBENGINE_CHROMIUM_FLAGS" in env:
                env["QTWEBENGINE_CHROMIUM_FLAGS"] = (os.environ.get("QTWEBENGINE_CHROMIUM_FLAGS", "") + " "
                                                     + env["QTWEBENGINE_CHROMIUM_FLAGS"]).strip()
            programs.append(Program("%s/%s" % (label, path), [os.path.join(os.path.abspath(folder), "launcher_demo")], env))
    if not args.no_chromium:
        profiles = []

        def chromium():
            profile = tempfile.mkdtemp(prefix="launcher-bench-chromium.")
            profiles.append(profile)
            return [args.chromium, "--no-sandbox", "--user-data-dir=" + profile, *flash_bench.CHROMIUM_SWITCHES, url]

        programs.append(Program("chromium", chromium, launcher=False, site_player=True))
        if args.chromium_webgl:
            programs.append(Program("chromium+webgl", lambda: chromium()[:-1] + args.chromium_webgl.split() + [url],
                                    launcher=False, site_player=True))
    print("display %s, %d rounds, page %s, programs: %s" % (os.environ.get("DISPLAY"), args.pairs, url,
                                                            ", ".join(p.name for p in programs)))

    tables = {what: {p.name: ([], [], [], []) for p in programs} for what in args.what}
    renderers = {}
    for round_ in range(args.pairs):
        for program in programs:
            if "canvas" in args.what:
                fps, cpu = measure_canvas(site, program)
                tables["canvas"][program.name][0].append(fps)
                tables["canvas"][program.name][1].append(cpu)
                print("  round %d %-22s canvas %.1f fps, CPU %.0f %%" % (round_ + 1, program.name, fps, cpu))
            if "flash" in args.what:
                first, cpu, fps, memory, renderer = measure_flash(site, program)
                for column, value in enumerate((first, cpu, fps, memory)):
                    tables["flash"][program.name][column].append(value)
                renderers[program.name] = renderer
                print("  round %d %-22s Flash first frame %.3f s, CPU %.0f %%, %.1f fps, VmHWM %.0f MiB, WebGL: %s"
                      % (round_ + 1, program.name, first, cpu, fps, memory, renderer))
            if "startup" in args.what and program.launcher:
                seconds = measure_startup(site, program)
                tables["startup"][program.name][0].append(seconds)
                print("  round %d %-22s start-up %.3f s" % (round_ + 1, program.name, seconds))
            sys.stdout.flush()
            if not program.launcher:
                while profiles:
                    shutil.rmtree(profiles.pop(), ignore_errors=True)

    if "canvas" in args.what:
        summary("2D canvas page: frames per second", "fps", {k: v[0] for k, v in tables["canvas"].items()}, "%.1f")
        summary("2D canvas page: CPU of the process tree (% of one core)", "%", {k: v[1] for k, v in tables["canvas"].items()}, "%.0f")
    if "flash" in args.what:
        summary("Flash: navigation start to the first frame, fresh process", "s", {k: v[0] for k, v in tables["flash"].items()}, "%.3f")
        summary("Flash: CPU of the process tree while the movie plays (% of one core)", "%", {k: v[1] for k, v in tables["flash"].items()}, "%.0f")
        summary("Flash: the movie's frames per second (of 60)", "fps", {k: v[2] for k, v in tables["flash"].items()}, "%.1f")
        summary("Flash: VmHWM of the browser process plus its render processes", "MiB", {k: v[3] for k, v in tables["flash"].items()}, "%.0f")
        print("Flash: WebGL renderer seen by the page: %s" % "; ".join("%s: %s" % kv for kv in renderers.items()))
    if "startup" in args.what:
        summary("Start-up: process start to the login page's load beacon", "s", {k: v[0] for k, v in tables["startup"].items()}, "%.3f")
    server.reset()
    server.httpd.shutdown()


if __name__ == "__main__":
    main()
