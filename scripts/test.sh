#!/usr/bin/env bash
# Installs what is missing, builds the launcher and its tests in build/, and runs the whole suite
# with CTest. Qt WebEngine tests run under Xvfb (xvfb-run), the others on the offscreen platform;
# every test gets private HOME/XDG folders, so the user's own settings are never touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
