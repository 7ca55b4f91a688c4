#!/usr/bin/env bash
# apt-source-config.sh <source folder>
# What the build makes of LAUNCHER_APT_URI and LAUNCHER_APT_KEY (cmake/LauncherAptSource.cmake,
# run as a script): the source and keyring the package installs, and a clear stop for an address
# or key file that cannot be used.
set -u
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=privateapt.sh
. "$here/privateapt.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/launcher-aptsource.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
module=$source_dir/cmake/LauncherAptSource.cmake

key=$(make_test_key "$scratch/gnupg" "Test Maker") || fail "no test key"
GNUPGHOME="$scratch/gnupg" gpg --batch --armor --export "$key" >"$scratch/maker.asc"
GNUPGHOME="$scratch/gnupg" gpg --batch --export "$key" >"$scratch/maker.gpg"
GNUPGHOME="$scratch/gnupg" gpg --batch --armor --pinentry-mode loopback --passphrase '' \
    --export-secret-keys "$key" >"$scratch/secret.asc"
printf 'not a key\n' >"$scratch/garbage.asc"

# configure <uri> <key>: the module's output folder is $scratch/out, its messages $scratch/log.
configure() {
    rm -rf "$scratch/out"
    cmake -DURI="$1" -DKEY="$2" -DPACKAGE=corsairgale -DOUTPUT="$scratch/out" -P "$module" >"$scratch/log" 2>&1
}

for form in asc gpg; do
    configure https://updates.example.com/apt "$scratch/maker.$form" || { cat "$scratch/log"; fail "https address, $form key"; }
    keyring=$scratch/out/corsairgale-archive-keyring.gpg
    [ "$(head -c 1 "$keyring" | od -An -tx1 | tr -d ' ')" != 2d ] || fail "keyring from $form is armoured"
    gpg --batch --no-default-keyring --keyring "$keyring" --with-colons --list-keys 2>/dev/null | grep -q "$key" \
        || fail "keyring from $form does not hold the key"
    printf 'Types: deb\nURIs: https://updates.example.com/apt\nSuites: stable\nComponents: main\nSigned-By: /usr/share/keyrings/corsairgale-archive-keyring.gpg\n' \
        | cmp -s - "$scratch/out/corsairgale.sources" || { cat "$scratch/out/corsairgale.sources"; fail "source file"; }
done
for uri in http://127.0.0.1:8080/repo http://localhost/ "http://[::1]:9000" https://[2001:db8::1]/apt; do
    configure "$uri" "$scratch/maker.gpg" || { cat "$scratch/log"; fail "$uri refused"; }
done

# refused <what the message says> <uri> <key>
refused() {
    local expected=$1
    shift
    if configure "$@"; then fail "taken: $*"; fi
    # CMake wraps its messages.
    local message
    message=$(sed -n '/^CMake Error/,/^Call Stack/p' "$scratch/log" | sed '1d;$d' | tr -s ' \n' '  ' | sed 's/^ //')
    grep -qF "$expected" <<<"$message" || { cat "$scratch/log"; fail "no clear message for $*"; }
    echo "refused: $message"
}
refused "plain http" http://updates.example.com/apt "$scratch/maker.gpg"
refused "plain http" http://127.0.0.1.example.com/apt "$scratch/maker.gpg"
refused "no repository address" ftp://updates.example.com/apt "$scratch/maker.gpg"
refused "no repository address" updates.example.com "$scratch/maker.gpg"
refused "not a usable repository address" "https://updates.example.com/a b" "$scratch/maker.gpg"
refused "not a usable repository address" "https://user@updates.example.com/" "$scratch/maker.gpg"
refused "not a usable repository address" "https://updates.example.com/?x=1" "$scratch/maker.gpg"
refused "no key file" https://updates.example.com/apt "$scratch/missing.gpg"
refused "absolute path" https://updates.example.com/apt maker.gpg
refused "no OpenPGP public key" https://updates.example.com/apt "$scratch/garbage.asc"
refused "secret key" https://updates.example.com/apt "$scratch/secret.asc"
[ ! -e "$scratch/out/corsairgale-archive-keyring.gpg" ] || fail "a refused key left a keyring"
echo "ok: repository address and key checked"
