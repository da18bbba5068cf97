#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the game's page folder (tools/web/page.py made it) over HTTP, as a player's browser
should get it:

- a file that has a gzipped twin (NAME.gz) goes out compressed to a browser that takes gzip;
- the types a browser checks (WebAssembly, scripts, the web app manifest);
- files whose names carry their content's hash may be kept for good; the page, its service
  worker and anything else are asked for again each time, and answered "not modified" (304)
  while they are the same.

Only GET and HEAD, only files inside the folder. It listens on 127.0.0.1 unless told
otherwise: offline play, installing and full-screen keys need a secure page, which a browser
grants to 127.0.0.1 and to HTTPS, and this server speaks plain HTTP.

    tools/web/serve.py FOLDER [--port 8000] [--bind 127.0.0.1]
"""

import argparse
import email.utils
import hashlib
import http.server
import os
import re
import sys
import threading
import urllib.parse

PAGE = "valdrun.html"
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
}
KEPT_FOR_GOOD = "public, max-age=31536000, immutable"
ASKED_AGAIN = "no-cache"
HASHED_NAME = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")


def takes_gzip(accept_encoding):
    """Whether an Accept-Encoding header takes gzip (and does not refuse it with q=0)."""
    for part in (accept_encoding or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() in ("gzip", "*"):
            quality = re.search(r"q\s*=\s*([0-9.]+)", params)
            return not quality or float(quality.group(1)) > 0
    return False


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "Valdrun"
    sys_version = ""
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def refuse(self, status, text):
        body = (text + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def file_asked_for(self):
        """The path of the file the request names, or None for one that is not the page's."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        name = path.lstrip("/")
        if not name or "/" in name or name.startswith(".") or name.endswith(".gz"):
            return None
        full = os.path.join(self.server.folder, name)
        return full if os.path.isfile(full) else None

    def answer(self, with_body):
        if urllib.parse.urlsplit(self.path).path == "/":
            self.send_response(302)
            self.send_header("Location", PAGE)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        path = self.file_asked_for()
        if path is None:
            return self.refuse(404, "Not found")
        packed = os.path.isfile(path + ".gz")
        compressed = packed and takes_gzip(self.headers.get("Accept-Encoding"))
        with open(path + ".gz" if compressed else path, "rb") as source:
            body = source.read()
        name = os.path.basename(path)
        tag = '"%s%s"' % (hashlib.sha256(body).hexdigest()[:16], "-gzip" if compressed else "")
        hashed = HASHED_NAME.search(name) is not None
        if tag in (self.headers.get("If-None-Match") or ""):
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", ASKED_AGAIN)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", KEPT_FOR_GOOD if hashed else ASKED_AGAIN)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        if packed:
            self.send_header("Vary", "Accept-Encoding")
        if compressed:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        if with_body:
            self.wfile.write(body)


class PageServer(http.server.ThreadingHTTPServer):
    """Serves folder on (bind, port); port 0 takes a free one. url is the page's address."""

    daemon_threads = True

    def __init__(self, folder, port=0, bind="127.0.0.1", quiet=True):
        self.folder = os.path.abspath(folder)
        self.quiet = quiet
        super().__init__((bind, port), PageHandler)
        host = bind if ":" not in bind else "[%s]" % bind
        self.url = "http://%s:%d/" % (host, self.server_address[1])

    def handle_error(self, request, client_address):
        # A browser that closes its connection while a file goes out is no fault of the page's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)

    def start(self):
        """Serves from a thread of its own until close()."""
        threading.Thread(target=self.serve_forever, daemon=True).start()
        return self

    def close(self):
        self.shutdown()
        self.server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, PAGE)):
        sys.exit("%s holds no %s: build the page first (tools/web.sh)" % (args.folder, PAGE))
    server = PageServer(args.folder, args.port, args.bind, quiet=False)
    print("Play Valdrun at %s%s (Ctrl+C stops the server)" % (server.url, PAGE), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main()
