#!/usr/bin/env bash
# stage.sh <build folder> <stage folder> <prefix>
# Installs the build into <stage folder> with DESTDIR, as a package build does, afresh each time.
set -eu
build=$1 stage=$2 prefix=$3
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$stage.log" 2>&1 || { cat "$stage.log"; exit 1; }
echo "installed into $stage$prefix:"
(cd "$stage" && find . ! -type d | sort)
