# Sourced by the package repository tests: apt with a configuration of its own in a scratch folder
# (sources, keyrings, lists, cache and dpkg status there), so that nothing of the machine's apt is
# read or changed, and a throw-away signing key.

# private_apt_init <folder>: makes the configuration and exports APT_CONFIG, which every apt
# program started afterwards reads instead of the machine's.
private_apt_init() {
    local d=$1
    mkdir -p "$d/etc/apt.conf.d" "$d/etc/sources.list.d" "$d/etc/trusted.gpg.d" "$d/etc/preferences.d" \
             "$d/state/lists/partial" "$d/cache/archives/partial" "$d/log"
    : >"$d/state/status"
    # Run as root, apt fetches as the user _apt, who cannot enter a private scratch folder.
    cat >"$d/apt.conf" <<EOF
Dir::Etc "$d/etc/";
Dir::Etc::main "apt.conf";
Dir::Etc::parts "apt.conf.d";
Dir::Etc::sourcelist "sources.list";
Dir::Etc::sourceparts "sources.list.d";
Dir::Etc::trusted "trusted.gpg";
Dir::Etc::trustedparts "trusted.gpg.d";
Dir::Etc::preferences "preferences";
Dir::Etc::preferencesparts "preferences.d";
Dir::State "$d/state/";
Dir::State::status "$d/state/status";
Dir::Cache "$d/cache/";
Dir::Log "$d/log/";
APT::Sandbox::User "$(id -un)";
Acquire::Languages "none";
Acquire::Retries "0";
Debug::NoLocking "true";
EOF
    export APT_CONFIG="$d/apt.conf"
}

# private_apt_source <folder> <uri> <keyring>: the repository as the package names it.
private_apt_source() {
    cat >"$1/etc/sources.list.d/launcher.sources" <<EOF
Types: deb
URIs: $2
Suites: stable
Components: main
Signed-By: $3
EOF
}

# private_apt_installed <folder> <package> <version>: dpkg's record of an installed version.
private_apt_installed() {
    cat >"$1/state/status" <<EOF
Package: $2
Status: install ok installed
Priority: optional
Section: games
Maintainer: Test Maker <maker@example.invalid>
Architecture: $(dpkg --print-architecture)
Version: $3
Description: test package
EOF
}

# make_test_key <gnupg home> <name>: a new signing key without passphrase; prints its fingerprint.
make_test_key() {
    mkdir -p -m 700 "$1"
    GNUPGHOME=$1 gpg --batch --quiet --passphrase '' --quick-gen-key "$2 <maker@example.invalid>" ed25519 sign never 2>/dev/null \
        || return 1
    GNUPGHOME=$1 gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}

# make_test_package <out folder> <package> <version>: a tiny package of one documentation file.
make_test_package() {
    local tree
    tree=$(mktemp -d "$1/tree.XXXXXX")
    mkdir -p "$tree/DEBIAN" "$tree/usr/share/doc/$2"
    printf '%s %s\n' "$2" "$3" >"$tree/usr/share/doc/$2/version"
    cat >"$tree/DEBIAN/control" <<EOF
Package: $2
Version: $3
Architecture: $(dpkg --print-architecture)
Maintainer: Test Maker <maker@example.invalid>
Section: games
Priority: optional
Description: test package
 Built by the launcher's package repository tests.
EOF
    dpkg-deb --root-owner-group -Zxz -b "$tree" "$1/${2}_${3}_$(dpkg --print-architecture).deb" >/dev/null
    rm -rf "$tree"
    echo "$1/${2}_${3}_$(dpkg --print-architecture).deb"
}

# candidate_version <package>: what apt would install, from the private configuration.
candidate_version() {
    apt-cache policy "$1" | sed -n 's/^ *Candidate: *//p'
}
