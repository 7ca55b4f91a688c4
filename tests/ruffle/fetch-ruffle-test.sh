#!/usr/bin/env bash
# fetch-ruffle-test.sh <fetch-ruffle.sh> <the build's copy of Ruffle>
# The fetch script's refusals and its idempotence: a complete copy is kept without a download, a
# damaged one is not taken for complete, a missing curl, an unreachable registry, a tarball of the
# pinned name and version that is not the pinned one, and a folder of other files all end in a
# message and a non-zero exit with nothing unpacked. curl is the real one; the registry is a
# stand-in on loopback.
set -u
script=$1 copy=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fetch-ruffle-test.XXXXXX")
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Runs the script; its exit status in $status, what it printed in $output.
run() {
    output=$("$@" 2>&1)
    status=$?
}

# A curl that only notes that it was asked.
mkdir -p "$scratch/fake-curl"
printf '#!/bin/sh\ntouch "%s/curl-called"\nexit 1\n' "$scratch" >"$scratch/fake-curl/curl"
chmod +x "$scratch/fake-curl/curl"

run "$script"
[ $status -eq 2 ] && pass "usage without a folder" || fail "no folder: status $status"

if [ -s "$copy/VERSION" ] && [ -s "$copy/SHA256SUMS" ]; then
    cp -a "$copy" "$scratch/complete"
    before=$(cd "$scratch/complete" && ls -l --time-style=+%s.%N)
    run env PATH="$scratch/fake-curl:$PATH" "$script" "$scratch/complete"
    if [ $status -eq 0 ] && [ ! -e "$scratch/curl-called" ] && [ "$(cd "$scratch/complete" && ls -l --time-style=+%s.%N)" = "$before" ]; then
        pass "a complete copy is left alone, without a download"
    else
        fail "complete copy: status $status, curl called: $([ -e "$scratch/curl-called" ] && echo yes || echo no): $output"
    fi

    printf 'X' | dd of="$scratch/complete/ruffle.js" bs=1 seek=100 conv=notrunc status=none
    damaged=$(sha256sum "$scratch/complete/ruffle.js")
    run env PATH="$scratch/fake-curl:$PATH" "$script" "$scratch/complete"
    if [ $status -ne 0 ] && [ -e "$scratch/curl-called" ] && [ "$(sha256sum "$scratch/complete/ruffle.js")" = "$damaged" ]; then
        pass "a damaged copy is fetched again (and kept while that fails)"
    else
        fail "damaged copy: status $status: $output"
    fi
else
    echo "the build's copy $copy was not made by the fetch script: its idempotence is not checked here"
fi

# Every tool the script uses, but no curl.
mkdir -p "$scratch/no-curl"
for tool in bash env dirname basename cat ls grep head mkdir mktemp rm mv chmod sha256sum sha512sum cut tr basenc base64 tar gzip; do
    ln -s "$(command -v "$tool")" "$scratch/no-curl/$tool"
done
run env PATH="$scratch/no-curl" "$script" "$scratch/a"
if [ $status -ne 0 ] && grep -q "curl is not installed" <<<"$output" && [ ! -e "$scratch/a" ]; then
    pass "no curl: $output"
else
    fail "no curl: status $status: $output"
fi

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
run env npm_config_registry="http://127.0.0.1:$(free_port)/" "$script" "$scratch/b"
if [ $status -ne 0 ] && grep -q "could not fetch" <<<"$output" && [ ! -e "$scratch/b" ]; then
    pass "unreachable registry refused"
else
    fail "unreachable registry: status $status: $output"
fi

# A registry that serves a tarball of the pinned name and version, at the registry's address of
# that tarball: the pinned integrity does not take it.
version=$(sed -n 's/^ruffle_version=//p' "$script")
mkdir -p "$scratch/registry/package"
for name in ruffle.js core.ruffle.0123456789abcdef.js 0123456789abcdef.wasm LICENSE_MIT LICENSE_APACHE; do
    echo "not Ruffle" >"$scratch/registry/package/$name"
done
printf '{"name":"@ruffle-rs/ruffle","version":"%s"}\n' "$version" >"$scratch/registry/package/package.json"
tar -czf "$scratch/registry/ruffle.tgz" -C "$scratch/registry" package
served_integrity="sha512-$(python3 -c 'import base64, hashlib, sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$scratch/registry/ruffle.tgz")"
python3 - "$scratch/registry" "$version" "$served_integrity" >"$scratch/registry.log" 2>&1 <<'PY' &
import http.server, json, os, sys, urllib.parse
folder, version, integrity = sys.argv[1:4]
class Registry(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = urllib.parse.unquote(self.path)
        base = "http://127.0.0.1:%d" % self.server.server_port
        if path.rstrip("/").endswith("@ruffle-rs/ruffle"):
            body = json.dumps({"name": "@ruffle-rs/ruffle", "dist-tags": {"latest": version},
                               "versions": {version: {"name": "@ruffle-rs/ruffle", "version": version,
                                                      "dist": {"tarball": base + "/ruffle.tgz", "integrity": integrity}}}}).encode()
            kind = "application/json"
        elif path in ("/ruffle.tgz", "/@ruffle-rs/ruffle/-/ruffle-%s.tgz" % version):
            body = open(os.path.join(folder, "ruffle.tgz"), "rb").read()
            kind = "application/octet-stream"
            open(os.path.join(folder, "tarball-served"), "w").close()
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.HTTPServer(("127.0.0.1", 0), Registry)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_port))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.timeout = 60
for _ in range(20):
    server.handle_request()
PY
server=$!
for _ in $(seq 100); do
    [ -s "$scratch/registry/port" ] && break
    sleep 0.1
done
mkdir -p "$scratch/parent"
run env npm_config_registry="http://127.0.0.1:$(cat "$scratch/registry/port")/" \
    "$script" "$scratch/parent/c"
if [ $status -ne 0 ] && [ -e "$scratch/registry/tarball-served" ] && grep -q "does not match the pinned integrity" <<<"$output" \
    && grep -qF "got      $served_integrity" <<<"$output" && [ -z "$(ls -A "$scratch/parent")" ]; then
    pass "a tarball that is not the pinned one is refused before unpacking"
else
    fail "other tarball: status $status, parent holds: $(ls -A "$scratch/parent"): $output"
    cat "$scratch/registry.log"
fi

mkdir -p "$scratch/foreign"
echo keep >"$scratch/foreign/notes.txt"
rm -f "$scratch/curl-called"
run env PATH="$scratch/fake-curl:$PATH" "$script" "$scratch/foreign"
if [ $status -ne 0 ] && [ "$(cat "$scratch/foreign/notes.txt")" = keep ] && [ ! -e "$scratch/curl-called" ]; then
    pass "a folder of other files is left as it is"
else
    fail "foreign folder: status $status: $output"
fi

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
