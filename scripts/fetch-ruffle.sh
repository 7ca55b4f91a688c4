#!/usr/bin/env bash
# Puts the web build of Ruffle, the Flash Player emulator that the launcher serves to the game's
# pages, into a folder:
#
#   scripts/fetch-ruffle.sh <dest folder>
#
# The pinned release's tarball comes from the npm registry (npm_config_registry names another, as
# for npm; default https://registry.npmjs.org/), fetched with curl: npm itself and its hundreds of
# Debian packages are not needed for one file. Its SHA-512 is checked against the integrity pinned
# below before anything in it is unpacked. Only what runs (ruffle.js, core.ruffle.*.js, *.wasm) and
# the two licences are unpacked, with VERSION and SHA256SUMS. A complete folder of this version is
# left alone, without a download.
set -euo pipefail

# The one place of Ruffle's version; cmake/FlashPlayer.cmake reads these two lines.
ruffle_version=0.6.0
ruffle_integrity=sha512-P2X1zDENBoiLt2ZjPcsUzaDxoR7fVF2e1U/bi7hbIAQEjkykxljSoG8AgbywHvlVVzL9Y5tIZMRqDwIm31jgPA==

package=@ruffle-rs/ruffle
die() { echo "fetch-ruffle.sh: $*" >&2; exit 1; }

[ $# -eq 1 ] && [ -n "$1" ] || { echo "usage: $0 <dest folder>" >&2; exit 2; }
dest=${1%/}
[ -n "$dest" ] || dest=/

complete() {
    [ "$(cat "$1/VERSION" 2>/dev/null)" = "$ruffle_version" ] && [ -s "$1/SHA256SUMS" ] \
        && (cd "$1" && sha256sum --quiet --strict -c SHA256SUMS) >/dev/null 2>&1
}
if complete "$dest"; then
    exit 0
fi
# Only an empty folder or an earlier (older, partial or damaged) copy is replaced: a folder that
# holds anything this script does not write stays as it is.
ours='^(VERSION|SHA256SUMS|ruffle\.js|core\.ruffle\.[A-Za-z0-9]+\.js|[A-Za-z0-9]+\.wasm|LICENSE_APACHE|LICENSE_MIT)$'
if [ -e "$dest" ] || [ -L "$dest" ]; then
    [ -d "$dest" ] && [ ! -L "$dest" ] || die "$dest is in the way (not a folder)"
    foreign=$(ls -A "$dest" | grep -vE "$ours" | head -3 || true)
    [ -z "$foreign" ] || die "$dest holds other files than a copy of Ruffle ($(echo $foreign)); it is left as it is"
fi

command -v curl >/dev/null || die "curl is not installed (Debian: apt-get install curl, or scripts/install-deps.sh)"
registry=${npm_config_registry:-https://registry.npmjs.org/}
registry=${registry%/}
parent=$(dirname "$dest")
mkdir -p "$parent"
work=$(mktemp -d "${TMPDIR:-/tmp}/fetch-ruffle.XXXXXX")
stage=$(mktemp -d "$parent/.$(basename "$dest").XXXXXX")
trap 'rm -rf "$work" "$stage"' EXIT

# The registry's address of a scoped package's tarball: <registry>/@scope/name/-/name-<version>.tgz
url="$registry/$package/-/${package#*/}-$ruffle_version.tgz"
tarball="$work/${package#*/}-$ruffle_version.tgz"
echo "fetch-ruffle.sh: fetching $package@$ruffle_version from $registry"
if ! curl --fail --silent --show-error --location --proto '=https,http' --retry 2 --connect-timeout 20 \
          --output "$tarball" "$url" 2>"$work/curl.log"; then
    head -n 3 "$work/curl.log" >&2
    die "could not fetch $package@$ruffle_version (is the npm registry reachable?)"
fi

# npm's integrity string: "sha512-" and the base64 of the binary digest.
actual="sha512-$(sha512sum "$tarball" | cut -d' ' -f1 | tr a-f A-F | basenc --base16 -d | base64 -w0)"
if [ "$actual" != "$ruffle_integrity" ]; then
    die "$(basename "$tarball") does not match the pinned integrity of $package@$ruffle_version:
  expected $ruffle_integrity
  got      $actual
nothing was unpacked"
fi

# Only plain names right in the package's folder: nothing else can be written.
mapfile -t members < <(tar -tzf "$tarball" \
    | grep -E '^package/(ruffle\.js|core\.ruffle\.[A-Za-z0-9]+\.js|[A-Za-z0-9]+\.wasm|LICENSE_APACHE|LICENSE_MIT)$' || true)
for needed in 'ruffle\.js' 'core\.ruffle\.[A-Za-z0-9]+\.js' '[A-Za-z0-9]+\.wasm' LICENSE_APACHE LICENSE_MIT; do
    printf '%s\n' "${members[@]}" | grep -qE "^package/$needed\$" || die "the tarball has no $needed"
done
# --touch: the files get the time of unpacking, so a build copies a replaced file again.
tar -xzf "$tarball" -C "$stage" --strip-components=1 --touch --no-same-owner --no-same-permissions "${members[@]}"
chmod 0644 "$stage"/*
chmod 0755 "$stage"
(cd "$stage" && sha256sum -- *) >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$stage/SHA256SUMS"
echo "$ruffle_version" >"$stage/VERSION"

rm -rf "$dest"
mv "$stage" "$dest"
echo "fetch-ruffle.sh: Ruffle $ruffle_version in $dest"
