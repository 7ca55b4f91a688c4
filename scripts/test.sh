#!/usr/bin/env bash
# Installs what is missing, builds the launcher and its tests in build/ against Qt 6 (the default
# build, the package's), and runs the whole suite with CTest. Qt WebEngine tests run under Xvfb
# (xvfb-run), the others on the offscreen platform; every test gets private HOME/XDG folders, so
# the user's own settings are never touched.
# Then the build without Flash support in build-noflash/ (<BUILD_DIR>-noflash), which builds and
# runs only the tests whose behaviour depends on that option (label flashoption), and the whole
# suite against Qt 5.15 in build-qt5/ (<BUILD_DIR>-qt5).
# Each stage's time is printed as it ends and once more at the end.
# Extra arguments go to every ctest run; the exit status fails when any run fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
build_noflash=${build%/}-noflash
build_qt5=${build%/}-qt5
source "$root/scripts/stages.sh"

stage "install" "$root/scripts/install-deps.sh"
# The builds share most of their objects: ccache compiles each once. Paths below the source root
# are hashed relative to it, so build/ and build-noflash/ hit each other's entries.
# The precompiled headers are cached too: ccache needs to be told that their time stamps may differ.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
status=0
ctest_run() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@")
}

echo "=== against Qt 6 ($build)"
stage "configure qt6" cmake -S "$root" -B "$build" "${configure[@]}" -DLAUNCHER_QT_MAJOR_VERSION=6
stage "build qt6" cmake --build "$build" -j "$(nproc)"
stage "suite qt6" ctest_run "$build" "$@" || status=1

# What differs without Flash support: the page scripts, the menus, the About box, the installed
# tree (no flashplayer/ folder); the rest of the suite would only run the same code again.
echo "=== without Flash support ($build_noflash)"
stage "configure noflash" cmake -S "$root" -B "$build_noflash" "${configure[@]}" -DLAUNCHER_QT_MAJOR_VERSION=6 \
      -DLAUNCHER_FLASH_PLAYER=OFF
stage "build noflash" cmake --build "$build_noflash" -j "$(nproc)" --target flash_option_tests
stage "suite noflash" ctest_run "$build_noflash" -L flashoption "$@" || status=1

# Qt 5.15 stays a supported build: the whole suite, installing and packaging too.
echo "=== against Qt 5.15 ($build_qt5)"
stage "configure qt5" cmake -S "$root" -B "$build_qt5" "${configure[@]}" -DLAUNCHER_QT_MAJOR_VERSION=5
stage "build qt5" cmake --build "$build_qt5" -j "$(nproc)"
stage "suite qt5" ctest_run "$build_qt5" "$@" || status=1

stage_summary
exit $status
