#!/usr/bin/env bash
# start-installed.sh <installed program>
# Starts the installed launcher the way its menu entry does (the link in games/), with -locale:de, and
# checks that it is the installed program that runs, that its window appears, that it has mapped
# the German catalogues of its own installation (QTranslator maps the files it loads) and that it
# starts without the Windows-only plug-in file its BrowserConfig names. It needs the staged tree's
# share/ beside the program's folder.
set -u
program=$1
dir=$(dirname "$(readlink -f "$program")")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
pid=
fail() {
    echo "FAIL: $*"
    echo "--- output of $program:"; cat "$log"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

"$program" -locale:de >"$log" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window of the installed launcher"
echo "window $window: $(xdotool getwindowname "$window")"
# Desktops tie the window to its menu entry (and icon) by the entry's StartupWMClass.
desktop=$(ls "$(dirname "$program")"/../share/applications/*.desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
xprop -id "$window" WM_CLASS | grep -qF "\"$wm_class\"" ||
    fail "window class $(xprop -id "$window" WM_CLASS), desktop entry says $wm_class"

[ "$(readlink "/proc/$pid/exe")" = "$dir/$(basename "$program")" ] || fail "not the installed program: $(readlink "/proc/$pid/exe")"
[ "$(readlink "/proc/$pid/cwd")" = "$dir" ] || fail "working directory $(readlink "/proc/$pid/cwd"), not $dir"
for catalogue in src/languages/launcher_de.qm translations/qt_de.qm translations/qtbase_de.qm; do
    grep -qF " $dir/$catalogue" "/proc/$pid/maps" || fail "$dir/$catalogue is not loaded"
    echo "loaded $dir/$catalogue"
done
grep -q '_fr\.qm$' "/proc/$pid/maps" && fail "French catalogues loaded for -locale:de"
# By the time the home page is being loaded Chromium has read its switches, the plug-in one too.
for _ in $(seq 300); do
    grep -q '^URL changed to: http' "$log" && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 0.1
done
grep -q '^URL changed to: http' "$log" || fail "the launcher did not start loading its home page"
if grep -iE 'ZURUD32|ppapi|plugin|flash' "$log"; then
    fail "complaints about the plug-in"
fi
kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
kill -TERM "$pid"
wait "$pid" 2>/dev/null
echo "ok: $program"
