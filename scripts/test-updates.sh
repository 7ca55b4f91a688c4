#!/usr/bin/env bash
# How a player's system gets a new version of the launcher, end to end, as root:
#
#   scripts/test-updates.sh [config folder]
#
# Builds the Debian package twice from the configuration (default ConfigResources/ConfigFiles):
# version A as it is, version B as A with ".1" added, both naming a repository on a loopback
# address and a signing key made for this run (never kept). In a pristine Debian 12 root
# (debootstrap, minimal, cached in ~/.cache/launcher-test-updates/) with the repository served by
# a web server on 127.0.0.1: A is installed from the repository, B is published with
# scripts/publish-repo.sh, the system's own update (apt-get update, apt-get upgrade) brings B,
# removing the package removes its source and key, and purging leaves nothing of it.
# The build is in build-updates/ (BUILD_DIR overrides); the root is left in WORK
# (default /tmp/launcher-test-updates) for a look afterwards. Exit status 0 when all holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=$(cd "${1:-$root/ConfigResources/ConfigFiles}" && pwd)
build=${BUILD_DIR:-$root/build-updates}
work=${WORK:-/tmp/launcher-test-updates}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/launcher-test-updates
port=${PORT:-18790}
[ "$(id -u)" -eq 0 ] || { echo "test-updates.sh needs root (debootstrap, chroot)" >&2; exit 2; }
step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

"$root/scripts/install-deps.sh"
for tool in debootstrap; do
    command -v "$tool" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$tool" >/dev/null
done

chroot_dir=$work/root
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    for mount in "$chroot_dir/proc" "$chroot_dir/sys" "$chroot_dir/dev"; do
        umount -R "$mount" 2>/dev/null || true
    done
}
trap cleanup EXIT
cleanup
rm -rf "$work"
mkdir -p "$work" "$cache"

step "a signing key for this run"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "Launcher update test <maker@example.invalid>" ed25519 sign never 2>/dev/null
key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --armor --export "$key" >"$work/maker.asc"
uri=http://127.0.0.1:$port/

step "packages A and B"
name=$(python3 - "$config/GameConfig.xml" <<'PY'
import re, sys, xml.etree.ElementTree as ET
print(re.sub(r"[^a-z0-9]+", "-", ET.parse(sys.argv[1]).getroot().findtext("GameName").strip().lower()).strip("-"))
PY
)
version_a=$(sed -n 's|.*<Version>\(.*\)</Version>.*|\1|p' "$config/GameConfig.xml" | head -n1)
version_b=$version_a.1
cp -r "$config" "$work/config-b"
sed -i "s|<Version>$version_a</Version>|<Version>$version_b</Version>|" "$work/config-b/GameConfig.xml"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$work/debs"
for pair in "$version_a:$config" "$version_b:$work/config-b"; do
    version=${pair%%:*}
    folder=${pair#*:}
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=OFF \
          -DLAUNCHER_QT_MAJOR_VERSION=6 "${launcher[@]}" -DLAUNCHER_CONFIG_DIR="$folder" \
          -DLAUNCHER_APT_URI="$uri" -DLAUNCHER_APT_KEY="$work/maker.asc" >"$work/configure.log" 2>&1 \
        || { cat "$work/configure.log"; fail "configure for $version"; }
    nice -n 15 cmake --build "$build" -j "$(nproc)" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "build of $version"; }
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack for $version"; }
    mv "$build/${name}_${version}_"*.deb "$work/debs/"
done
deb_a=$(ls "$work/debs/${name}_${version_a}_"*.deb)
deb_b=$(ls "$work/debs/${name}_${version_b}_"*.deb)
dpkg-deb -c "$deb_a" | grep -E "etc/apt|keyrings|\.sources"
lintian --tag-display-limit 0 "$deb_a" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings on the package with a repository"

step "a pristine Debian 12 root"
tarball=$cache/bookworm-minbase.tar
if [ ! -s "$tarball" ]; then
    mirror=$(grep -rhoE '(URIs:|deb) +http[^ ]*debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
             | grep -oE 'http[^ ]*' | head -n1 || true)
    debootstrap --variant=minbase bookworm "$work/boot" "${mirror:-http://deb.debian.org/debian}" >"$work/debootstrap.log" 2>&1 \
        || { tail -n 20 "$work/debootstrap.log"; fail "debootstrap"; }
    tar -C "$work/boot" -cf "$tarball" . && rm -rf "$work/boot"
fi
mkdir -p "$chroot_dir"
tar -C "$chroot_dir" -xf "$tarball"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc"
mount -t sysfs sys "$chroot_dir/sys"
mount --rbind /dev "$chroot_dir/dev"
in_root() { chroot "$chroot_dir" /usr/bin/env DEBIAN_FRONTEND=noninteractive LC_ALL=C /bin/bash -c "$1"; }
in_root "apt-get update -q >/dev/null"
# What is on the system before the launcher comes, to compare with after the purge.
snapshot() {
    in_root "find / -xdev \\( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache \
             -o -path /var/lib/apt/lists -o -path /var/log -o -path /var/lib/dpkg \\) -prune -o -print" | sort
}

step "the repository on $uri, A published"
"$root/scripts/publish-repo.sh" --key "$key" "$work/repo" "$deb_a"
python3 -m http.server --bind 127.0.0.1 --directory "$work/repo" "$port" >"$work/http.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('${uri}dists/stable/InRelease')" 2>/dev/null && break
    sleep 0.1
done

step "A installed from the repository"
# The player's first install: the repository's address and key as the maker publishes them; from
# then on the package's own source (the same address and key) takes over.
cp "$work/maker.asc" "$chroot_dir/tmp/maker.asc"
in_root "apt-get install -y -q --no-install-recommends gpg >/dev/null && gpg --dearmor </tmp/maker.asc >/tmp/maker.gpg"
printf 'Types: deb\nURIs: %s\nSuites: stable\nComponents: main\nSigned-By: /tmp/maker.gpg\n' "$uri" \
    >"$chroot_dir/etc/apt/sources.list.d/first-install.sources"
in_root "apt-get update -q" >"$work/update-a.log" 2>&1 || { cat "$work/update-a.log"; fail "apt-get update before A"; }
before=$(snapshot)
in_root "apt-get install -y -q --no-install-recommends $name" >"$work/install-a.log" 2>&1 \
    || { tail -n 30 "$work/install-a.log"; fail "installing A"; }
rm "$chroot_dir/etc/apt/sources.list.d/first-install.sources"
in_root "dpkg-query -W -f='\${Version}' $name" | grep -qx "$version_a" || fail "A is not installed"
[ -L "$chroot_dir/etc/apt/sources.list.d/$name.sources" ] || fail "no source in /etc/apt/sources.list.d"
ls -l "$chroot_dir/etc/apt/sources.list.d/$name.sources" "$chroot_dir/usr/share/keyrings/$name-archive-keyring.gpg"
in_root "cat /etc/apt/sources.list.d/$name.sources"
in_root "apt-get update -q" >"$work/update-a2.log" 2>&1 || { cat "$work/update-a2.log"; fail "apt-get update with the package's source"; }
grep -E '^(W|E):' "$work/update-a2.log" && fail "apt-get update warned with the package's source"

step "B published; the system's update brings it"
"$root/scripts/publish-repo.sh" --key "$key" "$work/repo" "$deb_b"
in_root "apt-get update -q" >"$work/update-b.log" 2>&1 || { cat "$work/update-b.log"; fail "apt-get update after B"; }
grep -E '^(W|E):' "$work/update-b.log" && fail "apt-get update warned"
# What the launcher's check reads, as an ordinary user.
in_root "setpriv --reuid=65534 --regid=65534 --clear-groups apt-cache policy $name" | tee "$work/policy.txt"
grep -q "Candidate: $version_b" "$work/policy.txt" || fail "apt-cache does not offer B"
in_root "apt-get upgrade -y -q" >"$work/upgrade.log" 2>&1 || { tail -n 30 "$work/upgrade.log"; fail "apt-get upgrade"; }
in_root "dpkg-query -W -f='\${Version}' $name" | grep -qx "$version_b" || fail "apt-get upgrade did not bring B"
echo "installed: $(in_root "dpkg-query -W -f='\${Package} \${Version}' $name")"
# The older version stays installable by its number.
in_root "cd /tmp && apt-get download -q $name=$version_a" >/dev/null 2>&1 || fail "A cannot be fetched by number"

step "remove, then purge"
in_root "dpkg -L $name" >"$work/files.txt"
in_root "apt-get remove -y -q $name" >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
[ ! -e "$chroot_dir/etc/apt/sources.list.d/$name.sources" ] && [ ! -L "$chroot_dir/etc/apt/sources.list.d/$name.sources" ] \
    || fail "the source stays after remove"
[ ! -e "$chroot_dir/usr/share/keyrings/$name-archive-keyring.gpg" ] || fail "the key stays after remove"
in_root "apt-get update -q" >"$work/update-removed.log" 2>&1 || { cat "$work/update-removed.log"; fail "apt-get update after remove"; }
in_root "apt-get purge -y -q $name" >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
in_root "dpkg-query -W -f='\${Status}' $name 2>/dev/null || true" | grep -qE "ok (installed|config-files)" \
    && fail "dpkg still knows $name"
in_root "apt-get autoremove --purge -y -q" >/dev/null 2>&1
# apt's download cache is apt's, not the package's.
in_root "apt-get clean"
rm -f "$chroot_dir/tmp/${name}_"*.deb
while read -r path; do
    if [ -L "$chroot_dir$path" ] || [ -f "$chroot_dir$path" ]; then
        fail "$path left after the purge"
    fi
    # A folder that was there before A (/usr/share/doc, ...) belongs to others.
    if [ -d "$chroot_dir$path" ] && ! grep -qxF "$path" <<<"$before"; then
        fail "folder $path left after the purge"
    fi
done <"$work/files.txt"
named=$(in_root "find / -xdev \\( -path /proc -o -path /sys -o -path /dev \\) -prune -o -name '*$name*' -print")
[ -z "$named" ] || { echo "$named"; fail "files named after $name left after the purge"; }
# Other packages' caches (icons, libraries) may change; shown, not judged.
after=$(snapshot)
comm -13 <(echo "$before") <(echo "$after") | sed 's/^/new since before A: /' | head -n 20
echo "ok: A from the repository, B by the system's update, nothing left after the purge"
