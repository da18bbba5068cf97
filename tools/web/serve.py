#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the game's page folder (tools/web/page.py made it) over HTTP, as a player's browser
should get it, and safe to face the internet:

- a file that has a gzipped twin (NAME.gz) goes out compressed to a browser that takes gzip;
- the types a browser checks (WebAssembly, scripts, the web app manifest);
- files whose names carry their content's hash may be kept for good; the page, its service
  worker and anything else are asked for again each time, and answered "not modified" (304)
  while they are the same;
- every answer (a file, the rooms' JSON, an error) carries a Content-Security-Policy made from
  the page in the folder (its inline scripts and styles by their hashes), nosniff and no
  referrer.

Only GET and HEAD, only the folder's own files (a symlink that leads out of it is not one);
and under /duel/ the rooms where two pages meet for a network duel (tools/web/relay.py), and
the STUN servers that help two pages find each other across the internet (--ice-server, none
unless told). One event loop serves every connection. A stranger cannot hold it up:

- a connection sends a request's headers whole within HEADERS_S of its opening, and a kept-alive
  one its next request's within IDLE_S of the last answer, or it is closed: a client that never
  sends, or sends a byte a second, holds nothing for long;
- an answer goes out whole within BODY_S and a second for each ANSWER_RATE bytes, or its
  connection is dropped; it goes out a CHUNK at a time from one copy of the file, so a client
  that reads slowly holds a chunk or two of memory;
- a client holds at most CONNECTIONS connections at once; behind a proxy (--trusted-proxy), at
  most CONNECTIONS requests;
- a header or a path that is not printable ASCII, in any encoding, is answered 400.

A client is the connection's peer address or, for a connection from a --trusted-proxy
address, the last address in its X-Forwarded-For header; an IPv6 address counts as its /64
network. It listens on 127.0.0.1 unless told otherwise: offline play, installing, full-screen
keys and a network duel need a secure page, which a browser grants to 127.0.0.1 and to HTTPS,
and this server speaks plain HTTP; beyond this machine it stands behind an HTTPS server
(docs/safety.md).

    tools/web/serve.py FOLDER [--port 8000] [--bind 127.0.0.1] [--ice-server stun:HOST:PORT]...
                              [--trusted-proxy ADDRESS]...
    tools/web/serve.py FOLDER --policy      prints the page's policy, for another server
"""

import argparse
import asyncio
import base64
import collections
import email.utils
import hashlib
import html.parser
import http
import ipaddress
import json
import logging
import os
import re
import socket
import sys
import threading

from aiohttp import web, web_protocol, web_request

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
FILE_NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]*$")  # every name page.py makes
PRINTABLE = re.compile(rb"^[\t\x20-\x7e]*$")  # the bytes a header may hold

HEADERS_S = 10      # a new connection's first request, headers whole, within this
# A kept-alive connection's next request, headers whole, within this of the last answer. A page
# asks for its files at once, and a seat asks again for its messages as soon as it has its
# answer, so a connection a browser keeps longer than this only holds a socket for nothing. A
# proxy in front keeps its idle connections to this server shorter (docs/safety.md), so that
# none is closed under a request.
IDLE_S = 5
BODY_S = 10         # a request's body whole within this of its headers
# An answer goes out whole within BODY_S and a second for each ANSWER_RATE bytes, or its
# connection is dropped: the duel's package (700 KB gzipped) may take three minutes, more than
# a player on the slowest mobile network needs, and a client that reads nothing holds its
# connection no longer. An answer goes out a CHUNK at a time from the one copy of the file all
# answers share, so a slow reader holds a chunk or two of memory, not a file.
ANSWER_RATE = 4096
CHUNK = 65536
CONNECTIONS = 20    # a client's connections at once; behind a trusted proxy, its requests
IPV6_CLIENT = 64    # bits of an IPv6 client's network: a home or a machine gets a /64 at least
BACKLOG = 1024      # connections the kernel holds before they are taken


def takes_gzip(accept_encoding):
    """Whether an Accept-Encoding header takes gzip (and does not refuse it with q=0)."""
    for part in (accept_encoding or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() in ("gzip", "*"):
            quality = re.search(r"q\s*=\s*([0-9.]+)", params)
            return not quality or float(quality.group(1)) > 0
    return False


class InlineCode(html.parser.HTMLParser):
    """The text of a page's inline scripts and styles, as a browser hashes them."""

    SCRIPT_TYPES = ("", "text/javascript", "application/javascript", "module")

    def __init__(self):
        super().__init__()
        self.found = {"script": [], "style": []}
        self.open = None  # the element being read: its tag and its text so far

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        inline_script = "src" not in attributes and (attributes.get("type") or "").lower() in self.SCRIPT_TYPES
        if tag == "style" or (tag == "script" and inline_script):
            self.open = (tag, [])

    def handle_data(self, data):
        if self.open:
            self.open[1].append(data)

    def handle_endtag(self, tag):
        if self.open and tag == self.open[0]:
            self.found[tag].append("".join(self.open[1]))
            self.open = None


def page_policy(page_html):
    """The Content-Security-Policy that lets the page (its text) run and nothing else: its
    inline scripts and styles by their hashes; the game's code, which the page downloads itself
    and runs from a blob: address, and WebAssembly; its files, rooms, worker, manifest and
    icons from this server; no plugins, no forms, no frames around it."""
    code = InlineCode()
    code.feed(page_html)
    code.close()

    def hashes(texts):
        return " ".join("'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
                        for text in texts) or "'none'"

    return "; ".join([
        "default-src 'none'",
        "script-src %s blob: 'wasm-unsafe-eval'" % hashes(code.found["script"]),
        "style-src %s" % hashes(code.found["style"]),
        "img-src 'self'", "connect-src 'self'", "worker-src 'self'", "manifest-src 'self'",
        "base-uri 'none'", "form-action 'none'", "frame-ancestors 'none'",
    ])


class PagePolicy:
    """The policy of the folder's page, made again whenever the page changes."""

    def __init__(self, path):
        self.path = path
        self.seen = None
        self.policy = page_policy("")

    def __call__(self):
        try:
            status = os.stat(self.path)
            seen = (status.st_ino, status.st_mtime_ns, status.st_size)
        except OSError:
            seen = None
        if seen != self.seen:
            try:
                with open(self.path, encoding="utf-8", errors="replace") as page:
                    self.policy = page_policy(page.read())
            except OSError:
                self.policy = page_policy("")
            self.seen = seen
        return self.policy


def client_of(address):
    """The key a client's limits count under: its address, or its network for IPv6. Raises
    ValueError for what is no address."""
    ip = ipaddress.ip_address(address.split("%")[0])
    if ip.version == 6 and ip.ipv4_mapped:
        ip = ip.ipv4_mapped
    if ip.version == 6:
        return str(ipaddress.ip_network((ip, IPV6_CLIENT), strict=False))
    return str(ip)


class Refused(Exception):
    """A request answered with status and text before it reaches the files or the rooms (in
    JSON, as the rooms answer)."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


def text_answer(status, text):
    return web.Response(status=status, text=text + "\n", content_type="text/plain", charset="utf-8")


def json_answer(status, value):
    return web.Response(status=status, body=json.dumps(value).encode(), content_type="application/json",
                        headers={"Cache-Control": "no-store"})


class Connection(web_protocol.RequestHandler):
    """One connection, on a timer while it is not busy with a request: its next request's
    headers must come whole before the timer ends, or it is closed. A connection from a client
    that already holds CONNECTIONS is closed at once."""

    def connection_made(self, transport):
        super().connection_made(transport)
        self.page_server = self._manager.page_server
        self.timer = None
        self.opened = self._loop.time()
        peer = transport.get_extra_info("peername")[0]
        self.proxied = self.page_server.trusts(peer)
        self.client = None if self.proxied else client_of(peer)
        if self.client and not self.page_server.held.take(self.client):
            self.client = None
            transport.close()
            return
        self.expect_request(HEADERS_S)

    def expect_request(self, seconds, answering=False):
        """Closes the connection in seconds, unless a request comes whole (or, answering, the
        answer goes out) first."""
        self.busy()
        self.answering = answering
        self.timer = self._loop.call_later(seconds, self.time_out)

    def busy(self):
        if self.timer:
            self.timer.cancel()
            self.timer = None

    def time_out(self):
        if self.answering and self.transport:
            self.transport.abort()  # what the client has not taken is dropped, not sent on
        self.force_close()

    async def finish_response(self, request, response, start_time):
        self.expect_request(BODY_S + (response.content_length or 0) / ANSWER_RATE, answering=True)
        reset = await super().finish_response(request, response, start_time)
        self.expect_request(IDLE_S)
        return reset

    def connection_lost(self, exc):
        self.busy()
        if self.client:
            self.page_server.held.give_back(self.client)
            self.client = None
        super().connection_lost(exc)

    def handle_error(self, request, status=500, exc=None, message=None):
        """A request the parser refused (400 and the like), or a fault of the server's own
        (500, logged): a short answer in JSON, which the rooms' callers read, closed, with the
        page's headers."""
        if status >= 500:
            self.log_exception("Error handling request", exc_info=exc)
        if request.writer.output_size > 0:
            raise ConnectionError("The answer was already on its way")
        response = json_answer(status, {"error": http.HTTPStatus(status).phrase})
        response.force_close()
        return self.page_server.secured(response)


class Connections(web.Server):
    """aiohttp's low-level server, with Connection for each connection."""

    def __init__(self, handler, page_server, **kwargs):
        super().__init__(handler, request_factory=self.request, **kwargs)
        self.page_server = page_server

    def request(self, message, payload, protocol, writer, task):
        return web_request.BaseRequest(message, payload, protocol, writer, task, self._loop,
                                       client_max_size=relay.MAX_MESSAGE)

    def __call__(self):
        return Connection(self, loop=self._loop, **self._kwargs)


class FileAnswer(web.StreamResponse):
    """A file's bytes (none for HEAD), written a CHUNK at a time as the client takes them."""

    def __init__(self, body, with_body, **kwargs):
        super().__init__(**kwargs)
        self.content_length = len(body)
        self.left = memoryview(body if with_body else b"")

    async def write_eof(self, data=b""):
        while self.left:
            chunk, self.left = self.left[:CHUNK], self.left[CHUNK:]
            await self.write(chunk)
        await super().write_eof(data)


class Files:
    """The folder's files as last read, each with its tag: one copy for every answer."""

    MOST = 64  # files kept; past that, the kept ones are dropped (a rebuild's files have new names)

    def __init__(self):
        self.kept = {}  # path: ((inode, mtime, size), body, tag)

    def read(self, path):
        """The file's bytes, and a tag that changes with them."""
        status = os.stat(path)
        seen = (status.st_ino, status.st_mtime_ns, status.st_size)
        kept = self.kept.get(path)
        if kept is None or kept[0] != seen:
            if len(self.kept) >= self.MOST:
                self.kept.clear()
            with open(path, "rb") as source:
                body = source.read()
            kept = self.kept[path] = (seen, body, hashlib.sha256(body).hexdigest()[:16])
        return kept[1], kept[2]


class Held:
    """What each client holds at once (connections, or requests through a proxy), up to limit."""

    def __init__(self, limit):
        self.limit = limit
        self.count = collections.Counter()

    def take(self, client):
        if self.count[client] >= self.limit:
            return False
        self.count[client] += 1
        return True

    def give_back(self, client):
        self.count[client] -= 1
        if not self.count[client]:
            del self.count[client]


class PageServer:
    """Serves folder on (bind, port); port 0 takes a free one. url is the page's address. It
    listens from its start; start() serves from a thread of its own until close(), run() in
    this one."""

    def __init__(self, folder, port=0, bind="127.0.0.1", quiet=True, ice_servers=(), trusted_proxies=()):
        self.folder = os.path.realpath(folder)
        self.quiet = quiet
        self.rooms = relay.Rooms()
        self.ice_servers = [{"urls": url} for url in ice_servers]
        self.trusted = [ipaddress.ip_network(address, strict=False) for address in trusted_proxies]
        self.policy = PagePolicy(os.path.join(self.folder, PAGE))
        self.files = Files()
        self.held = Held(CONNECTIONS)
        self.socket = socket.create_server((bind, port), family=socket.AF_INET6 if ":" in bind else socket.AF_INET,
                                           backlog=BACKLOG)
        self.server_address = self.socket.getsockname()[:2]
        host = bind if ":" not in bind else "[%s]" % bind
        self.url = "http://%s:%d/" % (host, self.server_address[1])
        self.loop = None
        self.stopping = None
        self.thread = None

    def trusts(self, address):
        ip = ipaddress.ip_address(address.split("%")[0])
        ip = ip.ipv4_mapped or ip if ip.version == 6 else ip
        return any(ip in network for network in self.trusted)

    def start(self):
        ready = threading.Event()
        self.thread = threading.Thread(target=self.run, args=(ready,), daemon=True)
        self.thread.start()
        ready.wait()
        return self

    def run(self, ready=None):
        asyncio.run(self.serve(ready))

    async def serve(self, ready):
        self.loop = asyncio.get_running_loop()
        self.stopping = asyncio.Event()
        log = None if self.quiet else logging.getLogger("aiohttp.access")
        connections = Connections(self.handle, self, access_log=log, keepalive_timeout=IDLE_S)
        server = await self.loop.create_server(connections, sock=self.socket, backlog=BACKLOG)
        if ready:
            ready.set()
        try:
            await self.stopping.wait()
        finally:
            server.close()
            await connections.shutdown(1.0)

    def close(self):
        self.loop.call_soon_threadsafe(self.stopping.set)
        self.thread.join()

    def secured(self, response):
        """The response with the headers every answer carries."""
        response.headers["Content-Security-Policy"] = self.policy()
        response.headers["X-Content-Type-Options"] = "nosniff"
        response.headers["Referrer-Policy"] = "no-referrer"
        response.headers["Server"] = "Valdrun"
        return response

    async def handle(self, request):
        connection = request.protocol
        connection.busy()
        client = None
        try:
            if not all(PRINTABLE.match(part) for part in self.request_text(request)):
                raise Refused(400, "A header holds what is not printable ASCII")
            client = self.client(request, connection)
            if client and not self.held.take(client):
                client = None
                raise Refused(429, "Too many requests at once from this address")
            response = await self.route(request, client or connection.client)
        except Refused as refusal:
            response = json_answer(refusal.status, {"error": refusal.text})
        finally:
            if client:
                self.held.give_back(client)
        return self.secured(response)

    @staticmethod
    def request_text(request):
        """The request's path and headers, as the bytes that came."""
        yield request.raw_path.encode("utf-8", "surrogateescape")
        for header in request.raw_headers:
            yield from header

    def client(self, request, connection):
        """Through a trusted proxy, the client it names last in X-Forwarded-For (counted for
        the request), or None for a direct connection, already counted."""
        if not connection.proxied:
            return None
        forwarded = ",".join(request.headers.getall("X-Forwarded-For", ())).split(",")[-1].strip()
        try:
            return client_of(forwarded or request.transport.get_extra_info("peername")[0])
        except ValueError:
            raise Refused(400, "X-Forwarded-For names no address") from None

    async def route(self, request, client):
        if request.path.startswith(DUEL) and request.method in ("GET", "POST", "DELETE"):
            return await self.duel(request, client)
        if request.method in ("GET", "HEAD"):
            return self.answer(request)
        return text_answer(501, "Unsupported method (%s)" % request.method)

    async def body(self, request):
        """The request's body: at most a message, whole within BODY_S, or the connection is
        closed."""
        if request.content_length is not None and request.content_length > relay.MAX_MESSAGE:
            request.protocol.close()
            raise relay.RelayError(413, "A message is at most %d bytes" % relay.MAX_MESSAGE)
        try:
            return await asyncio.wait_for(request.read(), BODY_S)
        except web.HTTPRequestEntityTooLarge:
            request.protocol.close()
            raise relay.RelayError(413, "A message is at most %d bytes" % relay.MAX_MESSAGE) from None
        except asyncio.TimeoutError:
            request.protocol.close()
            raise relay.RelayError(408, "The message did not arrive in time") from None

    async def duel(self, request, client):
        """The rooms of the network duel: JSON in and out, a seat's key in X-Valdrun-Seat."""
        parts = request.path[len(DUEL):].split("/")
        rooms = self.rooms
        key = request.headers.get("X-Valdrun-Seat")
        route = (request.method, parts[0], len(parts), parts[-1])
        try:
            body = await self.body(request)
            if route == ("GET", "config", 1, "config"):
                return json_answer(200, {"iceServers": self.ice_servers})
            if route == ("POST", "rooms", 1, "rooms"):
                code, seat = rooms.make(client)
                return json_answer(201, {"room": code, "seat": seat})
            if len(parts) == 3 and parts[0] == "rooms":
                code = parts[1]
                if route == ("POST", "rooms", 3, "seats"):
                    return json_answer(201, {"seat": rooms.join(code)})
                if route == ("POST", "rooms", 3, "messages"):
                    rooms.send(code, key, body)
                    return json_answer(200, {})
                if route == ("GET", "rooms", 3, "messages"):
                    messages = await rooms.receive_async(code, key)
                    return json_answer(200, {"messages": [m.decode("utf-8", "replace") for m in messages]})
            if len(parts) == 2 and route[:2] == ("DELETE", "rooms"):
                rooms.close(parts[1], key)
                return json_answer(200, {})
            raise relay.RelayError(404, "Not found")
        except relay.RelayError as error:
            return json_answer(error.status, {"error": error.text})

    def inside(self, name):
        """The real path of the folder's file name, or None where there is none inside the
        folder, a symlink resolved."""
        path = os.path.realpath(os.path.join(self.folder, name))
        if os.path.commonpath([path, self.folder]) != self.folder or not os.path.isfile(path):
            return None
        return path

    def answer(self, request):
        """The file the request names, or why not."""
        if request.path == "/":
            return web.Response(status=302, headers={"Location": PAGE})
        name = request.path[1:]
        path = self.inside(name) if FILE_NAME.match(name) and not name.endswith(".gz") else None
        if path is None:
            return text_answer(404, "Not found")
        twin = self.inside(name + ".gz")
        compressed = twin is not None and takes_gzip(request.headers.get("Accept-Encoding"))
        body, digest = self.files.read(twin if compressed else path)
        tag = '"%s%s"' % (digest, "-gzip" if compressed else "")
        if tag in request.headers.get("If-None-Match", ""):
            return web.Response(status=304, headers={"ETag": tag, "Cache-Control": ASKED_AGAIN})
        headers = {
            "Content-Type": TYPES.get(os.path.splitext(name)[1], "application/octet-stream"),
            "Cache-Control": KEPT_FOR_GOOD if HASHED_NAME.search(name) else ASKED_AGAIN,
            "ETag": tag,
            "Last-Modified": email.utils.formatdate(os.path.getmtime(path), usegmt=True),
        }
        if twin:
            headers["Vary"] = "Accept-Encoding"
        if compressed:
            headers["Content-Encoding"] = "gzip"
        return FileAnswer(body, request.method != "HEAD", status=200, headers=headers)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--ice-server", action="append", default=[], metavar="URL",
                        help="a STUN server the pages of a network duel ask for their addresses (stun:HOST:PORT)")
    parser.add_argument("--trusted-proxy", action="append", default=[], metavar="ADDRESS",
                        help="an HTTPS server in front of this one, whose X-Forwarded-For names the client")
    parser.add_argument("--policy", action="store_true",
                        help="print the Content-Security-Policy of the folder's page, for another server "
                        "to send, and stop")
    args = parser.parse_args()
    page = os.path.join(args.folder, PAGE)
    if not os.path.isfile(page):
        sys.exit("%s holds no %s: build the page first (tools/web.sh)" % (args.folder, PAGE))
    if args.policy:
        return print(PagePolicy(page)())
    logging.basicConfig(level=logging.INFO, format="%(message)s")
    server = PageServer(args.folder, args.port, args.bind, quiet=False, ice_servers=args.ice_server,
                        trusted_proxies=args.trusted_proxy)
    print("Play Valdrun at %s%s (Ctrl+C stops the server)" % (server.url, PAGE), flush=True)
    try:
        server.run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
