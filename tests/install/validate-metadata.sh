#!/usr/bin/env bash
# validate-metadata.sh <desktop entry> <metainfo file>
# Debian's validators on the generated files: desktop-file-validate must have nothing to say (it
# exits 0 on warnings), appstreamcli fails on warnings by itself.
set -u
desktop=$1 metainfo=$2
status=0
report=$(desktop-file-validate "$desktop" 2>&1) || status=1
if [ -n "$report" ]; then
    echo "desktop-file-validate $desktop:"; echo "$report"; status=1
fi
appstreamcli validate --no-net --explain "$metainfo" || status=1
exit $status
