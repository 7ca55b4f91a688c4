#!/usr/bin/env bash
# Makes, or adds packages to, the signed Debian package repository that players' systems update
# the launcher from.
#
#   scripts/publish-repo.sh --key KEYID FOLDER PACKAGE.deb...
#
# FOLDER becomes (or stays) a repository of static files, suite "stable", component "main":
#   pool/main/<letter>/<name>/<name>_<version>_<arch>.deb   every version ever published
#   dists/stable/main/binary-<arch>/Packages{,.gz,.xz}      all of them, so an older one stays
#                                                           installable by its number
#   dists/stable/{Release,InRelease,Release.gpg}            hashes of the indexes, signed inline
#                                                           and detached with KEYID
# Serve FOLDER as it is (any static web server, https). The signing key comes from the caller's
# gpg (GNUPGHOME, or an agent); it never goes into the repository or the source tree. A file
# already in the pool is never replaced by other bytes: a published version is never rebuilt.
set -euo pipefail
usage() { echo "usage: $0 --key KEYID FOLDER PACKAGE.deb..." >&2; exit 2; }
fail() { echo "publish-repo.sh: $*" >&2; exit 1; }

key=""
while [ $# -gt 0 ]; do
    case "$1" in
        --key) [ $# -ge 2 ] || usage; key=$2; shift 2 ;;
        --key=*) key=${1#--key=}; shift ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ -n "$key" ] && [ $# -ge 2 ] || usage
folder=$1; shift
for tool in apt-ftparchive dpkg-deb gpg gzip xz; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-utils, dpkg, gpg, gzip, xz-utils)"
done
# A key that cannot sign stops the run before anything changes.
gpg --batch --list-secret-keys "$key" >/dev/null 2>&1 || fail "no secret key $key in ${GNUPGHOME:-~/.gnupg}"

for deb in "$@"; do
    [ -f "$deb" ] || fail "$deb: no such file"
    dpkg-deb --info "$deb" >/dev/null 2>&1 || fail "$deb: not a Debian package"
done

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
for deb in "$@"; do
    name=$(dpkg-deb -f "$deb" Package)
    version=$(dpkg-deb -f "$deb" Version)
    arch=$(dpkg-deb -f "$deb" Architecture)
    case "$name" in lib?*) letter=${name:0:4} ;; *) letter=${name:0:1} ;; esac
    # The epoch's colon has no place in a file name (Debian's archive drops it too).
    target="pool/main/$letter/$name/${name}_${version#*:}_$arch.deb"
    if [ -e "$folder/$target" ]; then
        cmp -s "$deb" "$folder/$target" || fail "$target is already published with other contents"
        echo "already published: $target"
        continue
    fi
    mkdir -p "$folder/$(dirname "$target")"
    cp "$deb" "$folder/$target.new"
    chmod 0644 "$folder/$target.new"
    mv "$folder/$target.new" "$folder/$target"
    echo "published: $target"
done

origin=$(dpkg-deb -f "$1" Maintainer | sed 's/ *<.*//')
label=$(dpkg-deb -f "$1" Package)

# The indexes are made anew from the whole pool: every published version stays listed.
cd "$folder"
mapfile -t archs < <(find pool -name '*.deb' -exec dpkg-deb -f {} Architecture \; | sort -u | grep -vx all || true)
[ ${#archs[@]} -gt 0 ] || archs=("$(dpkg --print-architecture)")
staging=$(mktemp -d "$folder/.dists.XXXXXX")
trap 'rm -rf "$staging"' EXIT
for arch in "${archs[@]}"; do
    dir="$staging/stable/main/binary-$arch"
    mkdir -p "$dir"
    apt-ftparchive --arch "$arch" packages pool >"$dir/Packages" 2>"$staging/ftparchive.log" \
        || { cat "$staging/ftparchive.log" >&2; fail "apt-ftparchive packages"; }
    gzip -9 -n -k "$dir/Packages"
    xz -k "$dir/Packages"
    printf 'Archive: stable\nComponent: main\nArchitecture: %s\n' "$arch" >"$dir/Release"
done
rm -f "$staging/ftparchive.log"
apt-ftparchive \
    -o APT::FTPArchive::Release::Origin="$origin" \
    -o APT::FTPArchive::Release::Label="$label" \
    -o APT::FTPArchive::Release::Suite=stable \
    -o APT::FTPArchive::Release::Codename=stable \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Architectures="${archs[*]}" \
    release "$staging/stable" >"$staging/Release"
mv "$staging/Release" "$staging/stable/Release"
gpg --batch --yes --local-user "$key" --digest-algo SHA512 --clearsign \
    --output "$staging/stable/InRelease" "$staging/stable/Release"
gpg --batch --yes --local-user "$key" --digest-algo SHA512 --armor --detach-sign \
    --output "$staging/stable/Release.gpg" "$staging/stable/Release"
chmod -R a+rX "$staging"

# The new indexes replace the old in one step, so a client reads either the old or the new set.
mkdir -p dists
if [ -d dists/stable ]; then
    mv dists/stable "$staging/old"
fi
mv "$staging/stable" dists/stable
echo "signed dists/stable with $key: ${archs[*]}, $(grep -c '^Package:' dists/stable/main/binary-"${archs[0]}"/Packages) package version(s)"
