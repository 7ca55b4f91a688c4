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
cd "$(dirname "$1")" || exit 1
case "$mode" in
    webengine)
        export QTWEBENGINE_DISABLE_SANDBOX=1
        export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu --disable-background-networking --disable-component-update"
        unset QT_QPA_PLATFORM
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
        ;;
    *)
        export QT_QPA_PLATFORM=offscreen
        "$@"
        ;;
esac
exit $?
