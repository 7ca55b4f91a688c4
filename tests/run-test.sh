#!/usr/bin/env bash
# Runs one test executable with private HOME/XDG folders (settings, web profile and cache never
# reach the real user's), on the offscreen platform or, for Qt WebEngine tests, under Xvfb.
set -u
mode=$1; shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/launcher-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No test reaches the user's session bus (and with it their keyring); the keyring mode below
# starts a private one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"
cd "$(dirname "$1")" || exit 1
case "$mode" in
    webengine)
        export QTWEBENGINE_DISABLE_SANDBOX=1
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu --disable-background-networking --disable-component-update"
        unset QT_QPA_PLATFORM
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
        ;;
    windowmanager)
        # The same display with a real window manager (openbox), which switches full screen and
        # maximized in steps and reports each, as a player's desktop does.
        export LAUNCHER_TEST_WINDOW_MANAGER=openbox
        export QTWEBENGINE_DISABLE_SANDBOX=1
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu --disable-background-networking --disable-component-update"
        unset QT_QPA_PLATFORM
        for tool in openbox xprop; do
            command -v "$tool" >/dev/null || { echo "run-test.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
        done
        xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
            openbox >/dev/null 2>&1 &
            wm=$!
            for i in $(seq 50); do
                xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
                sleep 0.1
            done
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" \
                || { echo "run-test.sh: openbox did not start" >&2; kill $wm; exit 1; }
            "$@"
            rc=$?
            kill $wm 2>/dev/null
            exit $rc' windowmanager "$@"
        ;;
    keyring)
        # A private D-Bus session with its own Secret Service: gnome-keyring with a login keyring
        # in the private XDG_DATA_HOME, unlocked with a throw-away password. The test is told so
        # by LAUNCHER_TEST_KEYRING; it never reaches the user's own session or keyring.
        export QT_QPA_PLATFORM=offscreen LAUNCHER_TEST_KEYRING=present
        unset DBUS_SESSION_BUS_ADDRESS
        for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
            command -v "$tool" >/dev/null || { echo "run-test.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
        done
        dbus-run-session -- sh -c '
            printf "%s" launcher-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
            for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
                dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
                    | grep -q "boolean true" && exec "$@"
                sleep 0.25
            done
            echo "run-test.sh: gnome-keyring-daemon did not take org.freedesktop.secrets" >&2
            exit 1' keyring "$@" 2> >(grep -v "Failed to set fd limit" >&2)
        ;;
    *)
        export QT_QPA_PLATFORM=offscreen
        "$@"
        ;;
esac
exit $?
