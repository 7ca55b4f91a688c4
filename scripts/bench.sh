#!/usr/bin/env bash
# Builds the benchmark programs and runs every side-by-side measurement under one Xvfb display.
#
#   scripts/bench.sh [--pairs N] [startup] [startup-kept] [startup-framed] [shutdown] [matcher] [scale] [credentials]
#                    [relay]
#                    [flash] [flash-cost] [engine] (default: all but flash, flash-cost and engine, 10 pairs)
#
# BUILD_DIR (default build-bench) is configured with its own demo port, so the benchmark's demo
# server does not meet a demo started by scripts/run.sh; flash-cost also builds the launcher
# without the Flash player in $BUILD_DIR-noflash. BUILD_DIR is the default build, against Qt 6;
# engine also builds the launcher against Qt 5.15 in $BUILD_DIR-qt5 and runs both builds on each
# drawing path against Debian's chromium, with its defaults and with WebGL on llvmpipe (a 2D canvas
# page, a Flash movie with filters, start-up); flash measures that Qt 5 build too. Results: stdout
# and $BUILD_DIR/bench-results.txt.
# Figures are A/B ratios of interleaved runs: a busy machine slows both sides alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
port=${BENCH_DEMO_PORT:-18791}
pairs=10
what=()
while [ $# -gt 0 ]; do
    case "$1" in
        --pairs) pairs=$2; shift 2 ;;
        *) what+=("$1"); shift ;;
    esac
done
[ ${#what[@]} -eq 0 ] && what=(startup startup-kept startup-framed shutdown matcher scale credentials relay)

# The compiler cache that scripts/test.sh fills serves these builds too: only the demo's port differs.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_DEMO_PORT="$port" -DLAUNCHER_QT_MAJOR_VERSION=6 "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target launcher_demo minimal_browser framed_browser bench_matcher bench_scale bench_credentialv4 bench_relay \
    bench_interceptor \
    launcher_translations
noflash="$build-noflash"
case " ${what[*]} " in *" flash-cost "*)
    cmake -S "$root" -B "$noflash" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_DEMO_PORT="$port" -DLAUNCHER_QT_MAJOR_VERSION=6 \
          -DLAUNCHER_FLASH_PLAYER=OFF "${launcher[@]}" >/dev/null
    cmake --build "$noflash" -j "$(nproc)" --target launcher_demo launcher_translations ;;
esac
qt5="$build-qt5"
case " ${what[*]} " in *" engine "*|*" flash "*)
    cmake -S "$root" -B "$qt5" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_DEMO_PORT="$port" -DLAUNCHER_QT_MAJOR_VERSION=5 "${launcher[@]}" >/dev/null
    cmake --build "$qt5" -j "$(nproc)" --target launcher_demo launcher_translations ;;
esac

scratch=$(mktemp -d "${TMPDIR:-/tmp}/launcher-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ROOT="$root" BIN="$build/bin" BIN_NOFLASH="$noflash/bin" BIN_QT5="$qt5/bin" PORT="$port" PAIRS="$pairs" WHAT="${what[*]}" SCRATCH="$scratch"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -s <<'UNDER_XVFB' 2>&1 | tee "$build/bench-results.txt"
set -eu
private_env() {
    export HOME="$SCRATCH/$1/home" XDG_CONFIG_HOME="$SCRATCH/$1/config" XDG_DATA_HOME="$SCRATCH/$1/data" \
           XDG_CACHE_HOME="$SCRATCH/$1/cache" XDG_RUNTIME_DIR="$SCRATCH/$1/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Never the user's session bus, and with it their keyring.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$SCRATCH/$1/no-session-bus"
}
export QTWEBENGINE_DISABLE_SANDBOX=1
browser=()
for w in $WHAT; do
    case "$w" in startup|startup-kept|startup-framed|shutdown) browser+=("$w") ;; esac
done
if [ ${#browser[@]} -gt 0 ]; then
    python3 "$ROOT/bench/bench.py" --bin "$BIN" --port "$PORT" --pairs "$PAIRS" "${browser[@]}"
fi
flash=()
for w in $WHAT; do
    case "$w" in flash|flash-cost) flash+=("$w") ;; esac
done
if [ ${#flash[@]} -gt 0 ]; then
    python3 "$ROOT/bench/flash_bench.py" --bin "$BIN" --bin-noflash "$BIN_NOFLASH" --bin-qt5 "$BIN_QT5" --port "$PORT" --pairs "$PAIRS" "${flash[@]}"
fi
case " $WHAT " in *" engine "*)
    echo; echo "the engine: the Qt 5 and Qt 6 builds on each drawing path against chromium (2D canvas, Flash, start-up)"
    python3 "$ROOT/bench/engine_bench.py" --program "qt5=$BIN_QT5" --program "qt6=$BIN" --port "$PORT" --pairs "$PAIRS" \
        --chromium-webgl=--ignore-gpu-blocklist ;;
esac
case " $WHAT " in *" matcher "*)
    echo; echo "request interceptor: matches (A) against the plain loop over all patterns (B)"
    (private_env matcher; cd "$BIN" && ./bench_matcher $((PAIRS > 15 ? PAIRS : 15))) ;;
esac
case " $WHAT " in *" credentials "*)
    echo; echo "saved logins, version 4: Argon2id unlock and guess; 10,000 values sealed and opened against version 3"
    (private_env credentials; cd "$BIN" && ./bench_credentialv4 "$PAIRS" 10000) ;;
esac
case " $WHAT " in *" relay "*)
    echo; echo "socket relay of the Flash content against a direct TCP connection, loopback"
    (private_env relay; cd "$BIN" && ./bench_relay --rounds "$PAIRS") ;;
esac
case " $WHAT " in *" scale "*)
    (private_env scale; cd "$BIN" && QT_QPA_PLATFORM=xcb ./bench_scale) ;;
esac
UNDER_XVFB
