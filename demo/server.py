#!/usr/bin/env python3
"""Serves the demo game site and an analytics collect sink for the demo launcher.

POST /collect/api/<key> appends each JSON body as one line to the events file.
jQuery comes from Debian's libjs-jquery under /javascript/.
/game.swf is the game's Flash movie, made once at start by scripts/swfgen.py.
"""
import argparse
import json
import os
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.path.join(HERE, "site")
SYSTEM_JS = "/usr/share/javascript"

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import swfgen  # noqa: E402


class Handler(SimpleHTTPRequestHandler):
    events_path = None
    events_lock = threading.Lock()
    game_movie = b""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=SITE, **kwargs)

    def translate_path(self, path):
        clean = urlsplit(path).path
        if clean.startswith("/javascript/"):
            # Only files below /usr/share/javascript, never anything above it.
            base = os.path.realpath(SYSTEM_JS)
            full = os.path.realpath(os.path.join(base, clean[len("/javascript/"):]))
            return full if full.startswith(base + os.sep) else os.path.join(SITE, "missing")
        return super().translate_path(path)

    def do_GET(self):
        if urlsplit(self.path).path == "/game.swf":
            self.send_bytes(self.game_movie, "application/x-shockwave-flash")
        else:
            super().do_GET()

    def do_HEAD(self):
        if urlsplit(self.path).path == "/game.swf":
            self.send_bytes(self.game_movie, "application/x-shockwave-flash", head=True)
        else:
            super().do_HEAD()

    def send_bytes(self, body, content_type, head=False):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not head:
            self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        path = urlsplit(self.path).path
        if path.startswith("/collect/api/"):
            self.collect(body)
        else:
            # The login form posts to the internal start page: answer it like a GET.
            self.do_GET()

    def collect(self, body):
        try:
            event = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            self.send_error(400, "body is not JSON")
            return
        if self.events_path:
            with self.events_lock, open(self.events_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(event, separators=(",", ":")) + "\n")
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--events", metavar="FILE", help="events log (one JSON line per event)")
    args = parser.parse_args()

    Handler.events_path = args.events
    Handler.game_movie = swfgen.build("demo")
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    host, port = server.server_address[:2]
    print("listening on http://%s:%d/" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
