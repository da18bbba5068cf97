#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tools/web/serve.py facing strangers, directly and behind a reverse proxy of the test's own
(as an HTTPS server in front of it would be: it passes each request on from 127.0.0.1 with
the client's address last in X-Forwarded-For, and the server trusts 127.0.0.1 for it):

- a flood of rooms from one client is refused past its limits while another client still
  gets its room; an IPv6 client counts as its /64, a header from an untrusted peer as nothing;
- connections that never send, send a byte a second, stay idle after an answer, or take
  nothing of an answer are closed on the server's own timer;
  a client's connections past its limit are closed at once, and a fresh client is served;
- a header or a path that is not printable ASCII is answered 400, without a fault in the
  server's log;
- a symlink that leads out of the page folder is not served, one inside it is;
- every answer carries the page's Content-Security-Policy, made from the page it serves, and
  the same that serve.py prints for another server.

Every client has an address of its own on the loopback, which answers on all of 127/8.

    test_web_server.py SOURCE_DIR
"""

import asyncio
import base64
import contextlib
import gzip
import hashlib
import http.client
import json
import logging
import os
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import aiohttp
from aiohttp import web

SOURCE = os.path.abspath(sys.argv.pop(1))
sys.path.insert(0, os.path.join(SOURCE, "tools", "web"))
import relay  # noqa: E402
import serve  # noqa: E402

DEADLINE = 120  # seconds for anything to happen, however busy the machine
PROXY = "127.0.0.1"
INLINE_SCRIPT = "\nwindow.started = true;\n"
PAGE_HTML = ("<!doctype html><title>Valdrun</title><style>p { margin: 0; }</style>"
             "<script id=\"build\" type=\"application/json\">{}</script><script>%s</script>" % INLINE_SCRIPT)


def client(number):
    """The loopback address of the test's client number (1 is the proxy's)."""
    return "127.0.0.%d" % number


def hash_source(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def ask(port, method, path, source, headers=None, body=None):
    """(status, headers, body) of one request from the address source."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=DEADLINE, source_address=(source, 0))
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.headers, response.read()
    finally:
        connection.close()


def raw(port, request, source):
    """The answer's first line and headers to raw bytes sent on a socket, or b"" when the
    server closed it without one."""
    with socket.create_connection(("127.0.0.1", port), DEADLINE, source_address=(source, 0)) as sock:
        sock.sendall(request)
        answer = b""
        with contextlib.suppress(ConnectionResetError):  # closed unread
            while b"\r\n\r\n" not in answer:
                data = sock.recv(65536)
                if not data:
                    break
                answer += data
        return answer


def until(condition, timeout=DEADLINE):
    """Asks again and again until condition() is true; fails when the time has run out."""
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("not so in %d s" % timeout)
        time.sleep(0.01)


class Proxy:
    """A reverse proxy on 127.0.0.1 in front of the server at upstream_port, from a thread."""

    HOP_BY_HOP = {"host", "connection", "keep-alive", "transfer-encoding", "content-length"}

    def __init__(self, upstream_port):
        self.upstream = "http://127.0.0.1:%d" % upstream_port
        self.socket = socket.create_server((PROXY, 0))
        self.port = self.socket.getsockname()[1]
        ready = threading.Event()
        self.thread = threading.Thread(target=asyncio.run, args=(self.serve(ready),), daemon=True)
        self.thread.start()
        ready.wait()

    def passed_on(self, headers):
        return {name: value for name, value in headers.items() if name.lower() not in self.HOP_BY_HOP}

    async def serve(self, ready):
        self.loop = asyncio.get_running_loop()
        self.stopping = asyncio.Event()
        connector = aiohttp.TCPConnector(local_addr=(PROXY, 0))
        async with aiohttp.ClientSession(connector=connector, auto_decompress=False) as session:
            async def forward(request):
                headers = self.passed_on(request.headers)
                headers["X-Forwarded-For"] = ", ".join(
                    filter(None, [request.headers.get("X-Forwarded-For"), request.remote]))
                async with session.request(request.method, self.upstream + request.raw_path, headers=headers,
                                           data=await request.read()) as answer:
                    return web.Response(status=answer.status, headers=self.passed_on(answer.headers),
                                        body=await answer.read())

            server = await self.loop.create_server(web.Server(forward), sock=self.socket)
            ready.set()
            await self.stopping.wait()
            server.close()

    def close(self):
        self.loop.call_soon_threadsafe(self.stopping.set)
        self.thread.join()


class ServerCase(unittest.TestCase):
    """The server on a small page folder, trusting the proxy, and the proxy in front of it."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="valdrun-server-")
        cls.folder = os.path.join(cls.work, "page")
        os.mkdir(cls.folder)
        cls.write("valdrun.html", PAGE_HTML.encode())
        cls.server = serve.PageServer(cls.folder, trusted_proxies=[PROXY]).start()
        cls.port = cls.server.server_address[1]
        cls.proxy = Proxy(cls.port)

    @classmethod
    def tearDownClass(cls):
        cls.proxy.close()
        cls.server.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def write(cls, name, content, folder=None):
        path = os.path.join(folder or cls.folder, name)
        with open(path, "wb") as out:
            out.write(content)
        return path


class Limits(ServerCase):
    """What one client may have of the rooms, directly and through the proxy."""

    def make(self, port, source, forwarded=None, join=False):
        headers = {"X-Forwarded-For": forwarded} if forwarded else {}
        status, _, body = ask(port, "POST", "/duel/rooms", source, headers)
        if status == 201 and join:
            ask(port, "POST", "/duel/rooms/%s/seats" % json.loads(body)["room"], source, headers)
        return status, json.loads(body)

    def test_a_flood_of_rooms_is_refused_while_another_client_gets_its_room(self):
        cases = [  # how, port, a client that joins its rooms, one that leaves them waiting, another
            ("directly", self.port, client(2), client(3), client(6)),
            ("through the proxy", self.proxy.port, client(4), client(5), client(7)),
        ]
        for how, port, joining, leaving, another in cases:
            for source, joins, limit in ((joining, True, relay.MADE_A_MINUTE), (leaving, False, relay.UNJOINED)):
                with self.subTest(how=how, joins=joins):
                    made = [self.make(port, source, join=joins)[0] for _ in range(limit)]
                    self.assertEqual(made, [201] * limit)
                    status, answer = self.make(port, source)
                    self.assertEqual(status, 429)
                    self.assertIn("rooms", answer["error"])
            with self.subTest(how=how, client="another"):
                self.assertEqual(self.make(port, another)[0], 201)

    def test_who_the_client_is(self):
        cases = [  # peer, X-Forwarded-For of each request, counted as one client
            (PROXY, ["fd00::1", "fd00::2", "fd00::3:4"], "fd00::/64"),
            (PROXY, ["10.0.0.1, 127.0.0.1", "127.0.0.1", "::ffff:127.0.0.1"], "127.0.0.1"),
            (client(8), ["127.0.0.50", "127.0.0.51", "127.0.0.52"], client(8)),  # a peer not trusted
        ]
        for peer, forwarded, counted in cases:
            with self.subTest(counted=counted):
                for name in forwarded:
                    self.assertEqual(self.make(self.port, peer, name)[0], 201)
                self.assertEqual(self.make(self.port, peer, forwarded[0])[0], 429)
        self.assertEqual(self.make(self.port, PROXY, "fd00:0:0:1::1")[0], 201)  # the next /64
        for bad in ("a proxy's own name", "300.1.1.1"):
            with self.subTest(forwarded=bad):
                self.assertEqual(self.make(self.port, PROXY, bad)[0], 400)


class Connections(ServerCase):
    """Connections that hold the server without asking it anything."""

    IDLE_CLIENTS = range(100, 115)  # 15 clients of 20 idle connections each: 300
    SLOW_CLIENT = 120               # 20 connections that send a request a byte a second
    KEPT_CLIENT = 122               # 20 connections kept alive after an answer
    SLOW_REQUEST = b"GET /valdrun.html HTTP/1.1\r\nHost: valdrun\r\nX-Slow: " + b"x" * 100

    def open(self, source, count):
        return [socket.create_connection(("127.0.0.1", self.port), DEADLINE, source_address=(source, 0))
                for _ in range(count)]

    @contextlib.contextmanager
    def timed_out(self):
        """The seconds each connection closed by its timer had been open, on the server's clock."""
        seconds = []
        time_out = serve.Connection.time_out

        def recorded(connection):
            seconds.append(asyncio.get_running_loop().time() - connection.opened)
            time_out(connection)

        serve.Connection.time_out = recorded
        try:
            yield seconds
        finally:
            serve.Connection.time_out = time_out

    def test_idle_slow_and_kept_connections_are_closed_on_the_servers_timer(self):
        with self.timed_out() as timed_out:
            idle = [sock for number in self.IDLE_CLIENTS for sock in self.open(client(number), serve.CONNECTIONS)]
            slow = self.open(client(self.SLOW_CLIENT), serve.CONNECTIONS)
            kept = self.open(client(self.KEPT_CLIENT), serve.CONNECTIONS)
            for sock in kept:
                sock.sendall(b"GET /valdrun.html HTTP/1.1\r\nHost: valdrun\r\n\r\n")
            self.assertEqual(ask(self.port, "GET", "/valdrun.html", client(121))[0], 200)
            closed = self.until_closed(idle + kept, slow)
            for sock in idle + slow + kept:
                sock.close()
        self.assertEqual(len(closed), len(idle) + len(slow) + len(kept))
        self.assertEqual(len(timed_out), len(closed))
        self.assertLess(max(timed_out), 15)
        self.assertGreater(min(timed_out), serve.IDLE_S - 0.5)
        self.assertEqual(len([seconds for seconds in timed_out if seconds > serve.HEADERS_S - 0.5]),
                         len(idle) + len(slow))

    def test_an_answer_not_taken_is_dropped(self):
        size = 8 * 1024 * 1024  # more than the loopback's buffers hold
        self.write("large.data", bytes(size))
        rate = serve.ANSWER_RATE
        serve.ANSWER_RATE = size  # the answer's time: BODY_S and a second
        try:
            with self.timed_out() as timed_out:
                reader = socket.socket()
                reader.settimeout(DEADLINE)
                reader.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                reader.bind((client(124), 0))
                reader.connect(("127.0.0.1", self.port))
                reader.sendall(b"GET /large.data HTTP/1.1\r\nHost: valdrun\r\n\r\n")
                until(lambda: timed_out)
        finally:
            serve.ANSWER_RATE = rate
        taken = 0
        with reader, contextlib.suppress(ConnectionError):
            while data := reader.recv(65536):
                taken += len(data)
        self.assertLess(taken, size)
        self.assertLess(timed_out[0], 15)

    def until_closed(self, idle, slow):
        """The connections the server has closed, waiting for all of them, while slow sends a
        byte of its request a second on each of its own."""
        closed = set()
        watch = selectors.DefaultSelector()
        for sock in idle + slow:
            watch.register(sock, selectors.EVENT_READ)
        end = time.monotonic() + DEADLINE
        sent = 0
        next_byte = time.monotonic()
        while len(closed) < len(idle) + len(slow) and time.monotonic() < end:
            if time.monotonic() >= next_byte and sent < len(self.SLOW_REQUEST):
                for sock in slow:
                    if sock not in closed:
                        with contextlib.suppress(OSError):
                            sock.send(self.SLOW_REQUEST[sent:sent + 1])
                sent += 1
                next_byte += 1
            for key, _ in watch.select(timeout=max(0, min(1, next_byte - time.monotonic()))):
                try:
                    ended = key.fileobj.recv(4096) == b""
                except ConnectionError:
                    ended = True
                if ended:
                    closed.add(key.fileobj)
                    watch.unregister(key.fileobj)
        return closed

    def test_a_client_past_its_connections_is_closed_at_once(self):
        source = client(130)
        held = self.open(source, serve.CONNECTIONS)
        try:
            self.assertEqual(raw(self.port, b"GET /valdrun.html HTTP/1.1\r\nHost: valdrun\r\n\r\n", source), b"")
            held.pop().close()
            until(lambda: self.server.held.count[source] < serve.CONNECTIONS)
            self.assertEqual(ask(self.port, "GET", "/valdrun.html", source)[0], 200)
        finally:
            for sock in held:
                sock.close()




class Answers(ServerCase):
    """What the server answers to what no browser sends, and what it adds to every answer."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.outside = os.path.join(cls.work, "outside")
        os.mkdir(cls.outside)
        cls.write("real.data", b"inside")
        cls.write("away.js", b"var away;\n" * 50)
        os.symlink("real.data", os.path.join(cls.folder, "inside.data"))
        os.symlink(cls.write("secret.data", b"secret", cls.outside), os.path.join(cls.folder, "outside.data"))
        os.symlink(cls.write("away.js.gz", gzip.compress(b"elsewhere"), cls.outside),
                   os.path.join(cls.folder, "away.js.gz"))

    def setUp(self):
        self.faults = []  # what the server logged as its own faults
        handler = logging.Handler(logging.ERROR)
        handler.emit = self.faults.append
        logging.getLogger("aiohttp").addHandler(handler)
        self.addCleanup(logging.getLogger("aiohttp").removeHandler, handler)

    def test_a_header_or_path_that_is_not_printable_ascii_is_answered_400(self):
        messages = b"/duel/rooms/nothere/messages"
        cases = [  # what, path, header line
            ("a seat's key in UTF-8", messages, "X-Valdrun-Seat: s\u00e9at".encode()),
            ("a seat's key in Latin-1", messages, "X-Valdrun-Seat: s\u00e9at".encode("latin-1")),
            ("bytes of no encoding", b"/valdrun.html", b"User-Agent: \xff\xfe\x80"),
            ("a control character", b"/valdrun.html", b"Accept-Encoding: gzip\x01"),
            ("a name in UTF-8", b"/valdrun.html", "S\u00e9at: 1".encode()),
            ("a forwarded address", b"/duel/rooms", "X-Forwarded-For: 127.0.0.\u0661".encode()),
            ("a path in Latin-1", "/s\u00e9at".encode("latin-1"), b"Accept: */*"),
        ]
        for what, path, header in cases:
            with self.subTest(what=what):
                answer = raw(self.port, b"POST %s HTTP/1.1\r\nHost: valdrun\r\n%s\r\nContent-Length: 0\r\n\r\n"
                             % (path, header), client(20))
                self.assertRegex(answer, rb"^HTTP/1\.[01] 400 ")
                self.assertIn(b"\r\nContent-Security-Policy: ", answer)
        self.assertEqual(self.faults, [])

    def test_only_what_stays_inside_the_folder_is_served(self):
        cases = [  # path, Accept-Encoding, status, body
            ("/inside.data", "", 200, b"inside"),
            ("/outside.data", "", 404, b"Not found\n"),
            ("/away.js", "gzip", 200, b"var away;\n" * 50),  # its gzipped twin leads out
        ]
        for path, accepted, status, body in cases:
            with self.subTest(path=path):
                got = ask(self.port, "GET", path, client(21), {"Accept-Encoding": accepted})
                self.assertEqual((got[0], got[2]), (status, body))
                self.assertIsNone(got[1]["Content-Encoding"])

    def test_every_answer_carries_the_pages_policy(self):
        made = json.loads(ask(self.port, "POST", "/duel/rooms", client(22))[2])
        messages = "/duel/rooms/%s/messages" % made["room"]
        cases = [  # what, method, path, headers, status
            ("the page", "GET", "/valdrun.html", {}, 200),
            ("the folder", "GET", "/", {}, 302),
            ("a file that is not there", "GET", "/missing.js", {}, 404),
            ("another method", "PUT", "/valdrun.html", {}, 501),
            ("a room's JSON", "GET", "/duel/config", {}, 200),
            ("a room refused", "GET", messages, {"X-Valdrun-Seat": "a guess"}, 403),
            ("a message too long", "POST", messages, {"Content-Length": str(relay.MAX_MESSAGE + 1)}, 413),
            ("a request the parser refuses", "GET", "/valdrun.html", {"Content-Length": "many"}, 400),
        ]
        policy = None
        for what, method, path, headers, status in cases:
            with self.subTest(what=what):
                got, answer, _ = ask(self.port, method, path, client(22), headers)
                self.assertEqual(got, status)
                self.assertEqual(answer["X-Content-Type-Options"], "nosniff")
                self.assertEqual(answer["Referrer-Policy"], "no-referrer")
                policy = policy or answer["Content-Security-Policy"]
                self.assertEqual(answer["Content-Security-Policy"], policy)
        directives = dict(part.strip().split(" ", 1) for part in policy.split(";"))
        self.assertEqual(directives["script-src"], "%s blob: 'wasm-unsafe-eval'" % hash_source(INLINE_SCRIPT))
        self.assertEqual(directives["style-src"], hash_source("p { margin: 0; }"))
        for directive, sources in (("connect-src", "'self'"), ("frame-ancestors", "'none'"),
                                   ("default-src", "'none'")):
            self.assertEqual(directives[directive], sources)
        printed = subprocess.run([sys.executable, serve.__file__, self.folder, "--policy"], check=True,
                                 capture_output=True, text=True).stdout
        self.assertEqual(printed, policy + "\n")  # for another server to send

    def test_the_policy_follows_the_page(self):
        folder = tempfile.mkdtemp(prefix="page-", dir=self.work)
        server = serve.PageServer(folder).start()
        try:
            for script in ("window.first = 1;", "window.second = 2;"):
                self.write("valdrun.html", ("<script>%s</script>" % script).encode(), folder)
                answer = ask(server.server_address[1], "GET", "/valdrun.html", client(23))[1]
                self.assertIn(hash_source(script), answer["Content-Security-Policy"])
                self.assertEqual(answer["Content-Security-Policy"].count("'sha256-"), 1)
        finally:
            server.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
