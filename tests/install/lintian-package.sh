#!/usr/bin/env bash
# lintian-package.sh <build folder> <GameConfig.xml> <folder of the program link below /usr> [<flash player file>...]
# Builds the Debian package of <build folder> with cpack into a scratch folder and checks it: name
# and version from GameConfig.xml, computed dependencies, contents (with the Flash player's files
# when the build has Flash support), and lintian, which must report no error and no warning beyond
# those kept in lintian-kept-warnings (each with its reason there).
set -u
build=$1 config=$2 bindir=$3
shift 3
flash_files=("$@")
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/launcher-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The package name rule: the game name in lower case, other characters as dashes.
read -r name version < <(python3 - "$config" <<'PY'
import re, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
name = re.sub(r"[^a-z0-9]+", "-", root.findtext("GameName").strip().lower()).strip("-")
print(name, root.findtext("Version").strip())
PY
)
[ -n "$name" ] && [ -n "$version" ] || fail "no game name or version in $config"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb="$out/${name}_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$out"; fail "no $deb"; }
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

[ "$(dpkg-deb -f "$deb" Package)" = "$name" ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
qt_major=$(sed -n 's/^LAUNCHER_QT_MAJOR_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
case "${qt_major:-5}" in
    6) qt_libraries="libqt6core6 libqt6webenginewidgets6" ;;
    *) qt_libraries="libqt5core5a libqt5webenginewidgets5" ;;
esac
for library in libc6 $qt_libraries; do
    grep -q "\b$library\b" <<<"$depends" || fail "$library missing from the computed dependencies"
done

dpkg-deb -x "$deb" "$out/root"
for path in "usr/$bindir/$name" "usr/lib/$name/$name" "usr/lib/$name/src/languages/launcher_de.qm" \
            "usr/lib/$name/translations/qt_de.qm" "usr/share/man/man6/$name.6.gz" \
            "usr/share/doc/$name/copyright" "usr/share/doc/$name/changelog.gz"; do
    [ -e "$out/root/$path" ] || fail "$path is not in the package"
done
flash_dir="usr/lib/$name/flashplayer"
if [ ${#flash_files[@]} -gt 0 ]; then
    for file in "${flash_files[@]}"; do
        mode=$(dpkg-deb -c "$deb" | awk -v path="./$flash_dir/$file" '$6 == path { print $1 }')
        [ "$mode" = "-rw-r--r--" ] || fail "$flash_dir/$file: ${mode:-not in the package}"
    done
    [ "$(ls "$out/root/$flash_dir" | wc -l)" -eq ${#flash_files[@]} ] || fail "$flash_dir holds other files: $(ls "$out/root/$flash_dir")"
    grep -q "Ruffle" "$out/root/usr/share/doc/$name/copyright" || fail "the copyright file does not name Ruffle"
else
    [ ! -e "$out/root/$flash_dir" ] || fail "$flash_dir in a package without Flash support"
fi
ls "$out"/root/usr/share/applications/*.desktop "$out"/root/usr/share/metainfo/*.metainfo.xml \
   "$out"/root/usr/share/icons/hicolor/256x256/apps/*.png >/dev/null || fail "desktop entry, metainfo or icon missing"
if grep -rlF "$(cd "$build" && pwd -P)" "$out/root"; then
    fail "the files above name the build folder"
fi

lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
lintian_status=$?
cat "$out/lintian.log"
grep -q '^E: ' "$out/lintian.log" && fail "lintian reports errors"
[ $lintian_status -eq 0 ] || fail "lintian exit status $lintian_status"
kept=$(grep -v '^#' "$here/lintian-kept-warnings" | awk 'NF { print $1 }')
while read -r tag; do
    grep -qxF "$tag" <<<"$kept" || fail "lintian warning $tag is not among the kept ones"
done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$out/lintian.log")
echo "ok: no lintian error, warnings only among the kept ones"
