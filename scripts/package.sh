#!/usr/bin/env bash
# Builds the Debian package of the launcher for one game configuration.
#
#   scripts/package.sh [config folder]
#
# The folder holds the GameConfig.xml, BrowserConfig.xml and icons_256.ico to compile in (default
# ConfigResources/ConfigFiles). Package name and version come from its GameConfig.xml; the package
# lands in build-package/ (BUILD_DIR overrides) as <name>_<version>_<architecture>.deb.
# The package is built against Qt 6 (the README says why); LAUNCHER_QT_MAJOR_VERSION=5 makes it
# from a Qt 5.15 build in build-package-qt5/ instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=$(cd "${1:-$root/ConfigResources/ConfigFiles}" && pwd)
qt_major=${LAUNCHER_QT_MAJOR_VERSION:-6}
case "$qt_major" in
    6) build=${BUILD_DIR:-$root/build-package} ;;
    5) build=${BUILD_DIR:-$root/build-package-qt5} ;;
    *) echo "LAUNCHER_QT_MAJOR_VERSION must be 5 or 6, not $qt_major" >&2; exit 2 ;;
esac
[ -f "$config/GameConfig.xml" ] || { echo "no GameConfig.xml in $config" >&2; exit 2; }

"$root/scripts/install-deps.sh"

# Debian's compiler and linker flags (hardening, and source paths mapped away from the binary),
# and dates in the generated files from the last commit, so that the same sources make the same
# package.
cd "$root"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
    export SOURCE_DATE_EPOCH
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLAUNCHER_BUILD_TESTS=OFF -DLAUNCHER_QT_MAJOR_VERSION="$qt_major" \
      -DLAUNCHER_CONFIG_DIR="$config" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
echo "package: $(ls "$build"/*.deb)"
