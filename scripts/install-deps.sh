#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that building, running and testing the launcher
# need. Packages that are already there are left alone; sudo is used when not running as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    qtbase5-dev qtwebengine5-dev libqt5webchannel5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
    xvfb xauth xdotool x11-utils imagemagick openbox
    libjs-jquery python3 openssl
    desktop-file-utils appstream lintian dpkg-dev file
    # the package repository: published with apt-ftparchive and gpg, read by apt in the tests
    apt-utils gnupg gpgv xz-utils
    libsodium-dev qtkeychain-qt5-dev
    # the registrable domain of the game's host, from the public suffix list the system updates
    libpsl-dev publicsuffix
    # the relay that carries the Flash content's game-server sockets over a loopback WebSocket
    libqt5websockets5-dev
    # the same launcher built against Qt 6 (LAUNCHER_QT_MAJOR_VERSION=6)
    qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-websockets-dev qt6-declarative-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n qt6-5compat-dev
    libqt6opengl6-dev qtkeychain-qt6-dev
    # fetches Ruffle, the Flash player the launcher serves, from the npm registry (scripts/fetch-ruffle.sh)
    curl
    # the saved-logins key test runs a private D-Bus session with its own Secret Service
    dbus dbus-daemon gnome-keyring libsecret-tools
    # the installed launcher plays Flash from a stand-in https site whose certificate the test trusts
    libnss3-tools
)
if [ "${1:-}" = "--dev" ]; then
    # benchmarks, fuzzing and sanitizers; Chromium plays the generated Flash movies with Ruffle
    # beside the launcher
    packages+=(clang libclang-rt-dev libbenchmark-dev time chromium)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
