#!/usr/bin/env bash
# Builds the launcher and starts it on the bundled demo game site.
#
#   scripts/run.sh             the demo launcher on demo/server.py (site + analytics sink)
#   scripts/run.sh --product   the product launcher on the real game site
#
# With a display the launcher window opens; close it to end the run. Without one everything runs
# under Xvfb: once the login page is shown a screenshot is saved as build/demo-screenshot.png, the
# launcher is closed through File > Quit, and the analytics events the sink received are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mode=${1:-demo}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target launcher launcher_demo launcher_translations

if [ "$mode" = "--product" ]; then
    if [ -n "${DISPLAY:-}" ]; then
        exec "$build/bin/launcher"
    fi
    [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1  # Chromium refuses its sandbox as root
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/launcher"
fi

port=$(sed -n 's/^LAUNCHER_DEMO_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")
port=${port:-18765}
state="$build/demo-home"
events="$build/demo-events.jsonl"
serverlog="$build/demo-server.log"
mkdir -p "$state"
: >"$events"

# The demo keeps its settings and browser profile under build/demo-home, not in your home folder.
export XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" XDG_CACHE_HOME="$state/cache"
export XDG_RUNTIME_DIR="$state/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The installer records the file it was started from; the launcher derives the player's ids from
# it (instance 7, user 12345 here), and analytics events are only sent for a known player.
settings="$XDG_CONFIG_HOME/Veltrix GmbH/Corsairgale Demo.conf"
if ! grep -qs '^installerFilePath=' "$settings"; then
    mkdir -p "$(dirname "$settings")"
    printf '[General]\ninstallerFilePath=C:/Downloads/CorsairgaleSetup.7.12345.exe\n' >>"$settings"
fi

python3 "$root/demo/server.py" --port "$port" --events "$events" >"$serverlog.out" 2>"$serverlog" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$serverlog.out" 2>/dev/null && break
    sleep 0.1
done
grep -q "listening on" "$serverlog.out" || { echo "demo server did not start:"; cat "$serverlog"; exit 1; }
echo "demo site and analytics sink on http://127.0.0.1:$port/"

print_events() {
    echo "analytics events received by the sink:"
    if [ -s "$events" ]; then
        python3 - "$events" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    e = json.loads(line)
    p = e.get("eventParams", {})
    print("  %-13s %-18s userID=%s" % (e.get("eventName"), p.get("clientFunnelStep", ""), e.get("userID")))
PY
    else
        echo "  (none)"
    fi
}

if [ -n "${DISPLAY:-}" ]; then
    "$build/bin/launcher_demo" || true
    print_events
    exit 0
fi

[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1  # Chromium refuses its sandbox as root
export LAUNCHER_BIN="$build/bin/launcher_demo" SERVER_LOG="$serverlog" SHOT="$build/demo-screenshot.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -s <<'HEADLESS'
set -u
# A window manager, so that the launcher's window is really maximized as on a desktop.
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
sleep 0.5
"$LAUNCHER_BIN" >"$SHOT.log" 2>&1 &
pid=$!
# The login page reports its window load event with a beacon to the demo server.
for _ in $(seq 300); do
    grep -q "POST /loaded.txt" "$SERVER_LOG" && break
    kill -0 $pid 2>/dev/null || { echo "the launcher ended early:"; cat "$SHOT.log"; exit 1; }
    sleep 0.1
done
grep -q "POST /loaded.txt" "$SERVER_LOG" || { echo "the login page was not loaded"; kill $pid; exit 1; }
sleep 2
import -window root "$SHOT" && echo "screenshot of the login page: $SHOT"
# Close it the way a player does: File > Quit.
window=$(xdotool search --sync --onlyvisible --pid $pid 2>/dev/null | head -n 1)
if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --delay 200 alt+f Up Return
fi
for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    echo "the launcher did not close through its menu; ending it"
    kill $pid
    exit 1
fi
wait $pid
echo "launcher closed (exit code $?)"
HEADLESS
print_events
