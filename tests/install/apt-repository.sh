#!/usr/bin/env bash
# apt-repository.sh <source folder>
# The maker's package repository against apt itself, with a private apt configuration
# (privateapt.sh) and keys made here: a repository published by scripts/publish-repo.sh is read
# and its newer version seen, an older version stays installable by number, and one signed with
# another key or with a changed Packages index is refused.
set -u
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=privateapt.sh
. "$here/privateapt.sh"
publish=$source_dir/scripts/publish-repo.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/launcher-apt.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in apt-ftparchive gpg gpgv; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

package=launcher-repository-test
maker=$(make_test_key "$scratch/maker" "Test Maker") || fail "no test key"
other=$(make_test_key "$scratch/other" "Someone Else") || fail "no second test key"
GNUPGHOME="$scratch/maker" gpg --batch --export "$maker" >"$scratch/maker.gpg"
mkdir -p "$scratch/debs"
old=$(make_test_package "$scratch/debs" $package 1.6.9)
new=$(make_test_package "$scratch/debs" $package 1.7.0)

# update <apt folder> <uri>: a fresh private apt on the repository, installed version 1.6.9;
# apt-get update's messages in <apt folder>/update.log.
update() {
    rm -rf "$1"
    private_apt_init "$1"
    private_apt_source "$1" "$2" "$scratch/maker.gpg"
    private_apt_installed "$1" $package 1.6.9
    apt-get update >"$1/update.log" 2>&1
}

echo "== published with the maker's key: read, newer version seen"
GNUPGHOME="$scratch/maker" "$publish" --key "$maker" "$scratch/repo" "$old" || fail "publishing $old"
update "$scratch/apt" "file://$scratch/repo" || { cat "$scratch/apt/update.log"; fail "apt-get update"; }
[ "$(candidate_version $package)" = 1.6.9 ] || { apt-cache policy $package; fail "candidate with only 1.6.9 published"; }
GNUPGHOME="$scratch/maker" "$publish" --key "$maker" "$scratch/repo" "$new" || fail "publishing $new"
apt-get update >"$scratch/apt/update.log" 2>&1 || { cat "$scratch/apt/update.log"; fail "apt-get update"; }
grep -E '^(W|E):' "$scratch/apt/update.log" && fail "apt-get update warned"
apt-cache policy $package
[ "$(candidate_version $package)" = 1.7.0 ] || fail "1.7.0 not seen"
# The same file again changes nothing; other bytes under a published name are refused.
GNUPGHOME="$scratch/maker" "$publish" --key "$maker" "$scratch/repo" "$new" >/dev/null || fail "republishing the same file"
cp "$new" "$scratch/changed.deb" && printf 'x' >>"$scratch/changed.deb"
mkdir -p "$scratch/debs2" && mv "$scratch/changed.deb" "$scratch/debs2/$(basename "$new")"
if GNUPGHOME="$scratch/maker" "$publish" --key "$maker" "$scratch/repo" "$scratch/debs2/$(basename "$new")" 2>/dev/null; then
    fail "a published version was replaced"
fi
dists="$scratch/repo/dists/stable"
gpgv --keyring "$scratch/maker.gpg" "$dists/InRelease" 2>/dev/null || fail "InRelease is not signed by the maker's key"
gpgv --keyring "$scratch/maker.gpg" "$dists/Release.gpg" "$dists/Release" 2>/dev/null \
    || fail "Release.gpg is not the maker's signature of Release"
# Old versions stay installable by number.
(cd "$scratch" && apt-get download "$package=1.6.9" >"$scratch/apt/download.log" 2>&1) \
    || { cat "$scratch/apt/download.log"; fail "1.6.9 cannot be fetched by number"; }
cmp -s "$scratch/$(basename "$old")" "$old" || fail "1.6.9 fetched with other bytes"

echo "== signed with another key: refused"
cp -a "$scratch/repo" "$scratch/foreign"
GNUPGHOME="$scratch/other" "$publish" --key "$other" "$scratch/foreign" "$new" >/dev/null || fail "publishing with the other key"
update "$scratch/apt-foreign" "file://$scratch/foreign"
cat "$scratch/apt-foreign/update.log"
grep -q 'NO_PUBKEY\|not signed' "$scratch/apt-foreign/update.log" || fail "apt did not say the signature is unknown"
candidate=$(candidate_version $package)
[ "$candidate" = 1.6.9 ] || fail "candidate $candidate from a repository signed with another key"

echo "== Packages changed after signing: refused"
cp -a "$scratch/repo" "$scratch/tampered"
index="$scratch/tampered/dists/stable/main/binary-$(dpkg --print-architecture)"
sed -i 's/^Version: 1\.7\.0$/Version: 9.9.9/' "$index/Packages"
grep -q '^Version: 9.9.9$' "$index/Packages" || fail "the index was not changed"
# Every form of the index, so that apt cannot fall back to an untouched one.
gzip -9 -n -c "$index/Packages" >"$index/Packages.gz"
xz -c "$index/Packages" >"$index/Packages.xz"
update "$scratch/apt-tampered" "file://$scratch/tampered"
cat "$scratch/apt-tampered/update.log"
grep -qi 'hash sum mismatch\|File has unexpected size' "$scratch/apt-tampered/update.log" || fail "apt did not report the changed index"
candidate=$(candidate_version $package)
[ "$candidate" = 1.6.9 ] || fail "candidate $candidate from a changed index"

echo "ok: published repository read and checked by apt"
