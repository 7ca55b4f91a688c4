#!/usr/bin/env bash
# Builds the launcher and starts it on the bundled demo game site.
#
#   scripts/run.sh             the demo launcher on demo/server.py (site + analytics sink)
#   scripts/run.sh --product   the product launcher on the real game site
#
# With a display the launcher window opens; close it to end the run. Without one everything runs
# under Xvfb: once the login page is shown a screenshot is saved as build/demo-screenshot.png; then
# the script logs in with the keyboard (saving nothing), follows "Set sail" to the game page and,
# once its Flash movie plays, saves build/demo-game-screenshot.png; the launcher is closed through
# File > Quit, and the analytics events the sink received are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mode=${1:-demo}

source "$root/scripts/stages.sh"

stage "install" "$root/scripts/install-deps.sh"
# Qt 6 unless LAUNCHER_QT_MAJOR_VERSION=5 asks for the Qt 5.15 build (then build it in another
# folder: BUILD_DIR).
stage "configure" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLAUNCHER_QT_MAJOR_VERSION="${LAUNCHER_QT_MAJOR_VERSION:-6}" >/dev/null
stage "build" cmake --build "$build" -j "$(nproc)" --target launcher launcher_demo launcher_translations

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
export LAUNCHER_BIN="$build/bin/launcher_demo" SERVER_LOG="$serverlog" SHOT="$build/demo-screenshot.png" \
       GAME_SHOT="$build/demo-game-screenshot.png"
rm -f "$SHOT" "$GAME_SHOT"
status=0
stage "demo" xvfb-run -a -s "-screen 0 1280x800x24" bash -s <<'HEADLESS' || status=$?
set -u
# A window manager, so that the launcher's window is really maximized as on a desktop.
openbox >/dev/null 2>&1 &
wm=$!
scratch=$(mktemp -d)
trap 'kill $wm 2>/dev/null; rm -rf "$scratch"' EXIT
sleep 0.5
"$LAUNCHER_BIN" >"$SHOT.log" 2>&1 &
pid=$!
# Waits up to $2 tenths of a second for a line matching $1 in the demo server's log.
wait_for_request() {
    for _ in $(seq "$2"); do
        grep -q "$1" "$SERVER_LOG" && return 0
        kill -0 $pid 2>/dev/null || { echo "the launcher ended early:"; cat "$SHOT.log"; exit 1; }
        sleep 0.1
    done
    grep -q "$1" "$SERVER_LOG"
}
# The launcher's visible windows other than its main window: its dialogs.
dialogs() {
    xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$window" || true
}
# Waits up to $1 tenths of a second for a dialog and gives it the keyboard.
focus_dialog() {
    local d
    for _ in $(seq "$1"); do
        d=$(dialogs | tail -n 1)
        if [ -n "$d" ]; then
            xdotool windowactivate --sync "$d" 2>/dev/null || xdotool windowfocus --sync "$d" 2>/dev/null
            sleep 0.3
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# The login page reports its window load event with a beacon to the demo server.
wait_for_request "POST /loaded.txt" 300 || { echo "the login page was not loaded"; kill $pid; exit 1; }
sleep 2
import -window root "$SHOT" && echo "screenshot of the login page: $SHOT"
window=$(xdotool search --sync --onlyvisible --pid $pid 2>/dev/null | head -n 1)
if [ -z "$window" ]; then echo "the launcher's window was not found"; kill $pid; exit 1; fi
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null

# Play the way a player does, with the keyboard: log in (Tab reaches the name field first), ...
xdotool key Tab
xdotool type --delay 40 "captain"
xdotool key Tab
xdotool type --delay 40 "demo"
xdotool key Return
# ... and once the site has taken a first login the launcher offers to save it. The demo saves
# nothing: Esc is "Don't Save".
wait_for_request "POST /start.html" 300 || echo "the login form was not sent"
if focus_dialog 100; then
    xdotool key Escape
    sleep 0.5
    if [ -z "$(dialogs)" ]; then echo "declined to save the login"; else echo "a launcher dialog is still open"; fi
fi
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1.5
# ... then "Set sail", the harbour page's first link.
for _ in 1 2 3; do
    grep -q "GET /game.html" "$SERVER_LOG" && break
    xdotool key Tab Return
    wait_for_request "GET /game.html" 50 && break
done
if wait_for_request "GET /game.swf" 100; then
    # The movie plays once the screen keeps changing second after second: the ship rocks and the
    # waves roll (a page that has loaded stands still).
    changes=0
    import -window root "$scratch/0.png"
    for i in $(seq 60); do
        sleep 1
        import -window root "$scratch/$i.png"
        if compare -metric AE "$scratch/$((i - 1)).png" "$scratch/$i.png" null: 2>&1 | awk '{exit !($1 > 100)}'; then
            changes=$((changes + 1))
            if [ $changes -ge 3 ]; then cp "$scratch/$i.png" "$GAME_SHOT"; break; fi
        else
            changes=0
        fi
        rm -f "$scratch/$((i - 1)).png"
    done
    [ -f "$GAME_SHOT" ] && echo "screenshot of the game page with the movie playing: $GAME_SHOT" \
        || echo "the game page's movie did not play within a minute"
else
    echo "the game page was not reached"
fi

# Close it the way a player does: File > Quit. While a game page is open the launcher asks first:
# Stay is its default (Return, Esc), Quit the button with the keyboard focus (Space).
for keys in "space" "Tab space"; do
    kill -0 $pid 2>/dev/null || break
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --delay 200 alt+f Up Return
    for _ in $(seq 30); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null && [ -n "$(dialogs)" ]; then
        # The question is modal and has the keyboard focus once it shows.
        sleep 1
        echo "answered the launcher's question before quitting: Quit"
        xdotool key $keys
    fi
    for _ in $(seq 50); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
done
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
[ -f "$GAME_SHOT" ] || exit 1
HEADLESS
print_events
stage_summary
exit $status
