#!/usr/bin/env bash
# Installs what is missing, builds the launcher and its tests in build/, and runs the whole suite
# with CTest. Qt WebEngine tests run under Xvfb (xvfb-run), the others on the offscreen platform;
# every test gets private HOME/XDG folders, so the user's own settings are never touched.
# Then the same for a build without Flash support in build-noflash/ (<BUILD_DIR>-noflash), and for
# a build against Qt 6 in build-qt6/ (<BUILD_DIR>-qt6).
# Extra arguments go to every ctest run; the exit status fails when any run fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
build_noflash=${build%/}-noflash
build_qt6=${build%/}-qt6

"$root/scripts/install-deps.sh"
# The builds share most of their objects: ccache compiles each once. Paths below the source root
# are hashed relative to it, so build/ and build-noflash/ hit each other's entries.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"
status=0
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@") || status=1

# The package label is left out here: cpack and lintian would only check the same packaging rules
# again; what differs without Flash support (no flashplayer/ folder, no Ruffle in the copyright
# file) is checked by the install label, which runs.
echo "=== without Flash support ($build_noflash)"
cmake -S "$root" -B "$build_noflash" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON \
      -DLAUNCHER_FLASH_PLAYER=OFF "${launcher[@]}"
cmake --build "$build_noflash" -j "$(nproc)"
(cd "$build_noflash" && ctest --output-on-failure --timeout 600 -j "$(nproc)" -LE package "$@") || status=1

# Qt 6, which the Debian package is built against: the whole suite, installing and packaging too.
echo "=== against Qt 6 ($build_qt6)"
cmake -S "$root" -B "$build_qt6" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON \
      -DLAUNCHER_QT_MAJOR_VERSION=6 "${launcher[@]}"
cmake --build "$build_qt6" -j "$(nproc)"
(cd "$build_qt6" && ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@") || status=1
exit $status
