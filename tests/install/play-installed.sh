#!/usr/bin/env bash
# play-installed.sh <installed program> <swfgen.py> <game host>
# Starts the installed launcher on a stand-in of its game site: an https server on loopback with a
# certificate made here (trusted only in this test's own HOME), reached through Chromium's host
# mapping under the site's own name, so the launcher treats its pages as the game site's. The page embeds a movie made by our generator whose
# first frame calls the page, which reports to the server: the installed program's own Flash player
# ran it. The movie's colour on screen is checked too.
set -u
program=$1
swfgen=$2
host=$3
work=$(mktemp -d)
pid=
server=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- output of $program:"; grep -v "^QINFO\|^URL changed\|^Title changed" "$work/launcher.log" | tail -40
    echo "--- server:"; cat "$work/server.log"
    exit 1
}

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=$host" -addext "subjectAltName=DNS:$host" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "openssl could not make a certificate"
# Chromium on Linux trusts what the user's NSS database trusts; HOME is the test's private one.
case "$HOME" in /tmp/*) ;; *) fail "HOME is not a test's private folder: $HOME" ;; esac
mkdir -p "$HOME/.pki/nssdb"
certutil -d "sql:$HOME/.pki/nssdb" -N --empty-password || fail "certutil could not make a database"
certutil -d "sql:$HOME/.pki/nssdb" -A -t "CT,," -n stand-in-site -i "$work/cert.pem" || fail "certutil could not add the certificate"
python3 "$swfgen" colours "$work/movie.swf" --signal played || fail "swfgen.py failed"
cat >"$work/index.html" <<'PAGE'
<!DOCTYPE html><html><head><style>body{margin:0;background:#fff}</style>
<script>function played() { fetch('/played', {method: 'POST'}); }</script></head><body>
<object type="application/x-shockwave-flash" data="/movie.swf" width="400" height="300">
<param name="allowScriptAccess" value="always"></object></body></html>
PAGE
cat >"$work/server.py" <<'SERVER'
import http.server, os, ssl, sys
work = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        print("GET " + self.path, flush=True)
        if self.path.startswith("/movie.swf"):
            self.answer(open(os.path.join(work, "movie.swf"), "rb").read(), "application/x-shockwave-flash")
        else:
            self.answer(open(os.path.join(work, "index.html"), "rb").read(), "text/html; charset=utf-8")
    def do_POST(self):
        print("POST " + self.path, flush=True)
        self.answer(b"", "text/plain")
    def log_message(self, fmt, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(os.path.join(work, "cert.pem"), os.path.join(work, "key.pem"))
server.socket = context.wrap_socket(server.socket, server_side=True)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
SERVER
python3 "$work/server.py" "$work" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    grep -q '^port ' "$work/server.log" && break
    sleep 0.1
done
port=$(sed -n 's/^port //p' "$work/server.log")
[ -n "$port" ] || fail "the stand-in site did not start"

QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --host-resolver-rules=\"MAP $host 127.0.0.1:$port\"" \
    "$program" >"$work/launcher.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -q '^POST /played' "$work/server.log" && break
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended by itself"
    sleep 0.1
done
grep -q '^POST /played' "$work/server.log" || fail "the movie's first frame did not run"
echo "the movie's first frame ran in the installed launcher"

window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window of the installed launcher"
# The movie's stage colour (00a050) where the movie sits, somewhere in the window's page area.
found=
for _ in $(seq 50); do
    import -window "$window" "$work/shot.png" 2>/dev/null
    if convert "$work/shot.png" -fuzz 3% -fill black +opaque "#00a050" -fill white -opaque "#00a050" -format "%[fx:mean]" info: 2>/dev/null |
        awk '{ exit !($1 > 0.05) }'; then
        found=1
        break
    fi
    sleep 0.2
done
[ -n "$found" ] || fail "the movie's colour is not on screen"
echo "ok: the installed launcher plays the game site's movie"
