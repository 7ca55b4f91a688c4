#!/usr/bin/env bash
# apt-update-fixture.sh <folder> <package> <installed version> <published version>...
# For the launcher's update check: in <folder>, a repository published by scripts/publish-repo.sh
# with a key made here, and a private apt (privateapt.sh) that has <installed version> installed
# and has read the repository. Prints the APT_CONFIG to give apt-cache. Run again on the same
# folder it publishes the further versions and reads the repository again.
set -eu
folder=$1 package=$2 installed=$3
# The caller's apt configuration is not the one made here.
unset APT_CONFIG
shift 3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=privateapt.sh
. "$here/privateapt.sh"
mkdir -p "$folder/debs"
folder=$(cd "$folder" && pwd)
if [ ! -d "$folder/gnupg" ]; then
    make_test_key "$folder/gnupg" "Test Maker" >"$folder/key"
    GNUPGHOME="$folder/gnupg" gpg --batch --export "$(cat "$folder/key")" >"$folder/maker.gpg"
fi
debs=()
for version in "$@"; do
    debs+=("$(make_test_package "$folder/debs" "$package" "$version")")
done
[ ${#debs[@]} -eq 0 ] || GNUPGHOME="$folder/gnupg" "$here/../../scripts/publish-repo.sh" --key "$(cat "$folder/key")" "$folder/repo" "${debs[@]}" >&2
private_apt_init "$folder/apt"
private_apt_source "$folder/apt" "file://$folder/repo" "$folder/maker.gpg"
private_apt_installed "$folder/apt" "$package" "$installed"
apt-get update >"$folder/update.log" 2>&1 || { cat "$folder/update.log" >&2; exit 1; }
echo "$APT_CONFIG"
