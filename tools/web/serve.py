#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the game's page folder (tools/web/page.py made it) over HTTP, as a player's browser
should get it:

- a file that has a gzipped twin (NAME.gz) goes out compressed to a browser that takes gzip;
- the types a browser checks (WebAssembly, scripts, the web app manifest);
- files whose names carry their content's hash may be kept for good; the page, its service
  worker and anything else are asked for again each time, and answered "not modified" (304)
  while they are the same.

Only GET and HEAD, only files inside the folder; and under /duel/ the rooms where two pages
meet for a network duel (tools/web/relay.py), and the STUN servers that help two pages find
each other across the internet (--ice-server, none unless told). It listens on
127.0.0.1 unless told otherwise: offline play, installing, full-screen keys and a network duel
need a secure page, which a browser grants to 127.0.0.1 and to HTTPS, and this server speaks
plain HTTP.

    tools/web/serve.py FOLDER [--port 8000] [--bind 127.0.0.1] [--ice-server stun:HOST:PORT]...
"""

import argparse
import email.utils
import hashlib
import http.server
import json
import os
import re
import sys
import threading
import urllib.parse

import relay

PAGE = "valdrun.html"
DUEL = "/duel/"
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
        if self.path.startswith(DUEL):
            return self.duel()
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def do_POST(self):
        if not self.path.startswith(DUEL):
            return self.send_error(501, "Unsupported method (%r)" % self.command)
        self.duel()

    def do_DELETE(self):
        self.do_POST()

    def send_json(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def duel(self):
        """The rooms of the network duel: JSON in and out, a seat's key in X-Valdrun-Seat."""
        parts = urllib.parse.urlsplit(self.path).path[len(DUEL):].split("/")
        rooms = self.server.rooms
        key = self.headers.get("X-Valdrun-Seat")
        try:
            length = int(self.headers.get("Content-Length") or 0)
            if length < 0 or length > relay.MAX_MESSAGE:
                self.close_connection = True
                raise relay.RelayError(413, "A message is at most %d bytes" % relay.MAX_MESSAGE)
            body = self.rfile.read(length)
            route = (self.command, parts[0], len(parts), parts[-1])
            if route == ("GET", "config", 1, "config"):
                return self.send_json(200, {"iceServers": self.server.ice_servers})
            if route == ("POST", "rooms", 1, "rooms"):
                code, seat = rooms.make()
                return self.send_json(201, {"room": code, "seat": seat})
            if len(parts) == 3 and parts[0] == "rooms":
                code = parts[1]
                if route == ("POST", "rooms", 3, "seats"):
                    return self.send_json(201, {"seat": rooms.join(code)})
                if route == ("POST", "rooms", 3, "messages"):
                    rooms.send(code, key, body)
                    return self.send_json(200, {})
                if route == ("GET", "rooms", 3, "messages"):
                    messages = rooms.receive(code, key)
                    return self.send_json(200, {"messages": [m.decode("utf-8", "replace") for m in messages]})
            if len(parts) == 2 and route[:2] == ("DELETE", "rooms"):
                rooms.close(parts[1], key)
                return self.send_json(200, {})
            raise relay.RelayError(404, "Not found")
        except ValueError:
            self.send_json(400, {"error": "Not a request of the network duel"})
        except relay.RelayError as error:
            self.send_json(error.status, {"error": error.text})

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

    def __init__(self, folder, port=0, bind="127.0.0.1", quiet=True, ice_servers=()):
        self.folder = os.path.abspath(folder)
        self.quiet = quiet
        self.rooms = relay.Rooms()
        self.ice_servers = [{"urls": url} for url in ice_servers]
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
    parser.add_argument("--ice-server", action="append", default=[], metavar="URL",
                        help="a STUN server the pages of a network duel ask for their addresses (stun:HOST:PORT)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, PAGE)):
        sys.exit("%s holds no %s: build the page first (tools/web.sh)" % (args.folder, PAGE))
    server = PageServer(args.folder, args.port, args.bind, quiet=False, ice_servers=args.ice_server)
    print("Play Valdrun at %s%s (Ctrl+C stops the server)" % (server.url, PAGE), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == "__main__":
    main()
