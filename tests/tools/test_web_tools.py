#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's tools without a browser: tools/web/page.py, which makes the page's folder from a
build, tools/web/serve.py, which serves it, and the network duel's rooms it keeps
(tools/web/relay.py).

    test_web_tools.py SOURCE_DIR
"""

import asyncio
import gzip
import hashlib
import http.client
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import threading
import time
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1))
sys.path.insert(0, os.path.join(SOURCE, "tools", "web"))
sys.path.insert(0, os.path.join(SOURCE, "tools", "artgen"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import game  # noqa: E402
import page  # noqa: E402
import pagefolder  # noqa: E402
import relay  # noqa: E402
import serve  # noqa: E402

DATA = os.path.join(SOURCE, "data")


def read(path):
    with open(path, "rb") as source:
        return source.read()


class PageFolder(unittest.TestCase):
    """page.py on a stand-in for emscripten's output and the game's data folder."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="valdrun-page-")
        self.build = os.path.join(self.work, "build")
        os.mkdir(self.build)
        with open(os.path.join(self.build, "valdrun.js"), "w") as code:
            code.write("var Valdrun = function() {};\n" * 200)
        with open(os.path.join(self.build, "valdrun.wasm"), "wb") as code:
            code.write(b"\0asm" + bytes(range(256)) * 40)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def make(self, name, data=DATA):
        out = os.path.join(self.work, name)
        sys.argv[1:] = [self.build, out, "--data", data]
        page.main()
        return out, pagefolder.read_build(out)

    def test_packages_hold_the_menu_first_and_every_file_once(self):
        out, build = self.make("page")
        menu, duel = [[name for name, _, _ in package["files"]] for package in build["packages"]]
        self.assertEqual(menu, game.file_list("MENU_FILES"))
        expected = [name for name in game.file_list("DATA_FILES") if name not in menu]
        self.assertEqual([name for name in duel if name in expected], expected)
        self.assertEqual(sorted(set(duel) - set(expected)), ["shipblu.jpg", "shipred.jpg"])
        for package in build["packages"]:
            content = read(os.path.join(out, package["url"]))
            self.assertEqual(len(content), package["size"])
            for name, start, end in package["files"]:
                self.assertEqual(content[start:end], read(os.path.join(DATA, name)), name)

    def test_the_sounds_are_a_package_apart_of_those_the_data_folder_has(self):
        data = os.path.join(self.work, "data")
        shutil.copytree(DATA, data)
        sounds = game.file_list("SOUND_EFFECT_FILES") + game.file_list("MUSIC_FILES")
        for name, missing in (("whole", None), ("missing", sounds[0])):
            if missing:
                os.remove(os.path.join(data, missing))
            out, build = self.make(name, data)
            listed = [name for name, _, _ in build["sounds"]["files"]]
            self.assertEqual(listed, [sound for sound in sounds if sound != missing])
            content = read(os.path.join(out, build["sounds"]["url"]))
            for sound, start, end in build["sounds"]["files"]:
                self.assertEqual(content[start:end], read(os.path.join(DATA, sound)), sound)
            for package in build["packages"]:
                self.assertFalse(set(sounds) & {name for name, _, _ in package["files"]})

    def test_a_picture_a_menu_model_names_comes_with_the_menu(self):
        data = os.path.join(self.work, "data")
        shutil.copytree(DATA, data)
        shutil.copy(os.path.join(DATA, "ship.3ds"), os.path.join(data, "logo.3ds"))
        _, build = self.make("page", data)
        menu, duel = [[name for name, _, _ in package["files"]] for package in build["packages"]]
        self.assertIn("shipred.jpg", menu)
        self.assertNotIn("shipred.jpg", duel)

    def test_names_carry_their_contents_hash_and_every_file_its_gzipped_twin(self):
        out, build = self.make("page")
        for name in os.listdir(out):
            content = read(os.path.join(out, name))
            if name.endswith(".gz"):
                self.assertEqual(gzip.decompress(content), read(os.path.join(out, name[:-3])))
                self.assertLess(len(content), len(read(os.path.join(out, name[:-3]))))
                continue
            hashed = re.search(r"\.([0-9a-f]{12})\.[a-z]+$", name)
            if name in ("valdrun.html", "valdrun-sw.js"):
                self.assertIsNone(hashed)
            else:
                self.assertEqual(hashed.group(1), hashlib.sha256(content).hexdigest()[:12], name)
        self.assertIn('"version":"%s"' % build["version"], read(os.path.join(out, "valdrun.html")).decode())

    def test_the_worker_keeps_every_file_of_its_build(self):
        out, build = self.make("page")
        worker = read(os.path.join(out, "valdrun-sw.js")).decode()
        kept = json.loads(re.search(r"const BUILD = (\{.*\});", worker).group(1))
        self.assertEqual(kept["version"], build["version"])
        made = sorted(name for name in os.listdir(out)
                      if not name.endswith(".gz") and name not in ("valdrun.html", "valdrun-sw.js"))
        self.assertEqual(sorted(kept["files"]), made)

    def test_the_manifest_names_each_icon_its_size_and_purpose(self):
        out, build = self.make("page")
        with open(os.path.join(out, build["manifest"])) as source:
            icons = json.load(source)["icons"]
        found = []
        for icon in icons:
            content = read(os.path.join(out, icon["src"]))
            committed = os.path.join(SOURCE, "packaging", "icons", icon["src"].split(".")[0] + ".png")
            self.assertEqual(content, read(committed), icon["src"])
            width, height = struct.unpack(">II", content[16:24])  # the PNG header's IHDR
            self.assertEqual(icon["sizes"], "%dx%d" % (width, height), icon["src"])
            self.assertEqual(icon["type"], "image/png")
            found.append((icon["purpose"], icon["sizes"]))
        self.assertEqual(sorted(found), [("any", "192x192"), ("any", "512x512"),
                                         ("maskable", "512x512")])

    def test_the_same_input_makes_the_same_bytes(self):
        first, _ = self.make("first")
        second, _ = self.make("second")
        self.assertEqual(sorted(os.listdir(first)), sorted(os.listdir(second)))
        for name in os.listdir(first):
            self.assertEqual(read(os.path.join(first, name)), read(os.path.join(second, name)), name)


class Server(unittest.TestCase):
    """serve.py on a small folder: what a browser is sent for each request."""

    HASHED = "valdrun.0123456789ab.js"

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="valdrun-serve-")
        cls.files = {"valdrun.html": b"<!doctype html><title>Valdrun</title>" * 20,
                     cls.HASHED: b"var Valdrun;\n" * 100, "notes.data": b"\1\2\3"}
        for name, content in cls.files.items():
            with open(os.path.join(cls.folder, name), "wb") as out:
                out.write(content)
        for name in ("valdrun.html", cls.HASHED):
            with open(os.path.join(cls.folder, name + ".gz"), "wb") as out:
                out.write(gzip.compress(cls.files[name], mtime=0))
        os.mkdir(os.path.join(cls.folder, "inner"))
        with open(os.path.join(cls.folder, "inner", "secret.data"), "wb") as out:
            out.write(b"no")
        cls.server = serve.PageServer(cls.folder).start()
        cls.port = cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def get(self, path, method="GET", **headers):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        connection.request(method, path, headers=headers)
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def test_files_go_out_compressed_to_a_browser_that_takes_gzip(self):
        cases = [  # path, Accept-Encoding, compressed
            ("/" + self.HASHED, "gzip, deflate, br", True),
            ("/" + self.HASHED, "br;q=1.0, gzip;q=0.5", True),
            ("/" + self.HASHED, "gzip;q=0", False),
            ("/" + self.HASHED, "", False),
            ("/notes.data", "gzip", False),  # no gzipped twin
        ]
        for path, accepted, compressed in cases:
            with self.subTest(path=path, accepted=accepted):
                response, body = self.get(path, **({"Accept-Encoding": accepted} if accepted else {}))
                self.assertEqual(response.status, 200)
                name = path.lstrip("/")
                self.assertEqual(response.getheader("Content-Encoding"), "gzip" if compressed else None)
                self.assertEqual(gzip.decompress(body) if compressed else body, self.files[name])
                self.assertEqual(int(response.getheader("Content-Length")), len(body))

    def test_types_and_how_long_a_browser_may_keep_a_file(self):
        cases = [  # path, type, cache rule
            ("/valdrun.html", "text/html; charset=utf-8", "no-cache"),
            ("/" + self.HASHED, "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"),
            ("/notes.data", "application/octet-stream", "no-cache"),
        ]
        for path, kind, rule in cases:
            with self.subTest(path=path):
                response, _ = self.get(path)
                self.assertEqual(response.getheader("Content-Type"), kind)
                self.assertEqual(response.getheader("Cache-Control"), rule)
                self.assertEqual(response.getheader("X-Content-Type-Options"), "nosniff")

    def test_a_file_unchanged_is_not_sent_again(self):
        response, _ = self.get("/valdrun.html", **{"Accept-Encoding": "gzip"})
        tag = response.getheader("ETag")
        again, body = self.get("/valdrun.html", **{"Accept-Encoding": "gzip", "If-None-Match": tag})
        self.assertEqual((again.status, body), (304, b""))
        plain, _ = self.get("/valdrun.html", **{"If-None-Match": tag})
        self.assertEqual(plain.status, 200)  # another encoding, another tag

    def test_only_the_folders_own_files(self):
        for path in ("/missing.js", "/inner/secret.data", "/../" + os.path.basename(self.folder) + "/notes.data",
                     "/%2e%2e/etc/passwd", "/valdrun.html.gz", "/.hidden", "/inner"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0].status, 404)

    def test_the_folder_leads_to_the_page(self):
        response, _ = self.get("/")
        self.assertEqual((response.status, response.getheader("Location")), (302, "valdrun.html"))

    def test_head_and_other_methods(self):
        response, body = self.get("/" + self.HASHED, method="HEAD")
        self.assertEqual((response.status, body), (200, b""))
        self.assertEqual(int(response.getheader("Content-Length")), len(self.files[self.HASHED]))
        self.assertEqual(self.get("/valdrun.html", method="POST")[0].status, 501)



class Rooms(unittest.TestCase):
    """The rooms where two pages meet, on a clock of the test's own."""

    def setUp(self):
        self.now = 1000.0
        self.rooms = relay.Rooms(clock=lambda: self.now)

    def refused(self, status, call, *arguments):
        with self.assertRaises(relay.RelayError) as caught:
            call(*arguments)
        self.assertEqual(caught.exception.status, status)

    def test_two_pages_pass_each_other_messages_and_nobody_else_can(self):
        code, host = self.rooms.make()
        guest = self.rooms.join(code)
        self.assertGreaterEqual(len(code), 22)  # 128 random bits
        self.assertNotEqual(host, guest)
        self.rooms.send(code, host, b"offer")
        self.rooms.send(code, guest, b"answer")
        self.assertEqual(self.rooms.receive(code, guest, wait=0), [b"offer"])
        self.assertEqual(self.rooms.receive(code, host, wait=0), [b"answer"])
        self.assertEqual(self.rooms.receive(code, host, wait=0), [])
        self.refused(409, self.rooms.join, code)  # a room holds two pages
        for call in (lambda: self.rooms.send(code, "a guess", b"x"), lambda: self.rooms.receive(code, None, 0),
                     lambda: self.rooms.close(code, host[:-1])):
            self.refused(403, call)
        self.refused(404, self.rooms.join, code[:-1] + ("A" if code[-1] != "A" else "B"))
        self.rooms.close(code, guest)
        self.refused(404, self.rooms.send, code, host, b"x")

    def test_messages_are_capped_in_size_number_and_rate(self):
        code, host = self.rooms.make()
        self.refused(409, self.rooms.send, code, host, b"alone")  # nobody to pass it to
        guest = self.rooms.join(code)
        self.refused(413, self.rooms.send, code, host, b"x" * (relay.MAX_MESSAGE + 1))
        for _ in range(relay.QUEUE):
            self.rooms.send(code, host, b"x")
        self.refused(429, self.rooms.send, code, host, b"one more than waits")
        self.rooms.receive(code, guest, wait=0)
        for _ in range(relay.RATE - relay.QUEUE - 2):
            self.rooms.send(code, host, b"x")
        self.refused(429, self.rooms.send, code, host, b"too fast")
        self.now += 61
        self.rooms.receive(code, guest, wait=0)
        self.rooms.send(code, host, b"a minute later")

    def test_idle_rooms_expire_and_their_number_is_capped(self):
        code, host = self.rooms.make()
        self.now += relay.IDLE - 1
        self.rooms.join(code)  # still there, and touched
        self.now += relay.IDLE + 1
        self.refused(404, self.rooms.receive, code, host, 0)
        for _ in range(relay.MAX_ROOMS):
            self.rooms.make()
        self.refused(503, self.rooms.make)
        self.now += relay.IDLE + 1
        self.rooms.make()  # the idle ones are gone

    def test_a_client_makes_few_rooms_a_minute_and_few_that_wait(self):
        waiting = [self.rooms.make("a") for _ in range(relay.UNJOINED)]
        self.refused(429, self.rooms.make, "a")
        self.rooms.make("b")  # another client
        self.rooms.make()  # a caller the server counts nothing for
        self.rooms.join(waiting[0][0])
        for _ in range(relay.MADE_A_MINUTE - relay.UNJOINED):
            self.rooms.join(self.rooms.make("a")[0])
        self.refused(429, self.rooms.make, "a")  # its rooms of the minute
        self.now += relay.MINUTE
        self.rooms.make("a")
        self.refused(429, self.rooms.make, "a")  # its rooms that wait
        self.now += relay.IDLE + 1
        self.rooms.make("a")  # gone, they wait no more

    def test_the_messages_waiting_in_all_rooms_are_capped_in_bytes(self):
        message = b"x" * relay.MAX_MESSAGE
        rooms = []
        while len(rooms) * relay.QUEUE * len(message) < relay.MAX_QUEUED:
            code, host = self.rooms.make()
            rooms.append((code, host, self.rooms.join(code)))
            for _ in range(relay.QUEUE):
                self.rooms.send(code, host, message)
        code, host, guest = rooms[-1]
        self.refused(503, self.rooms.send, code, guest, message)
        self.rooms.receive(rooms[0][0], rooms[0][2], wait=0)  # messages read hold nothing
        self.rooms.send(code, guest, message)
        for _ in range(relay.QUEUE - 1):
            self.rooms.send(rooms[2][0], rooms[2][2], message)
        self.refused(503, self.rooms.send, code, guest, message)
        self.rooms.close(*rooms[1][:2])
        self.rooms.send(code, guest, message)  # nor those of a room closed

    def test_a_waiting_page_hears_of_a_message_and_of_the_room_closed(self):
        rooms = relay.Rooms()
        code, host = rooms.make()
        guest = rooms.join(code)
        heard = []
        waiting = threading.Thread(target=lambda: heard.append(rooms.receive(code, host, wait=60)))
        waiting.start()
        until = time.monotonic() + 60
        while not rooms.rooms[code].seats[0].waiting and time.monotonic() < until:
            time.sleep(0.01)
        self.refused(429, rooms.receive, code, host, 0)  # one request at a time waits for a seat
        rooms.send(code, guest, b"offer")
        waiting.join(60)
        self.assertEqual(heard, [[b"offer"]])
        waiting = threading.Thread(target=lambda: heard.append(rooms.receive(code, host, wait=60)))
        waiting.start()
        rooms.close(code, guest)
        waiting.join(60)
        self.assertEqual(heard[1:], [[]])

    def test_a_page_waits_on_an_event_loop_as_in_a_thread(self):
        rooms = relay.Rooms()
        code, host = rooms.make()
        guest = rooms.join(code)

        async def waits():
            heard = asyncio.ensure_future(rooms.receive_async(code, host, wait=60))
            await until_async(lambda: rooms.rooms[code].seats[0].waiting)
            await asyncio.to_thread(rooms.send, code, guest, b"offer")  # from another thread
            self.assertEqual(await heard, [b"offer"])
            given_up = asyncio.ensure_future(rooms.receive_async(code, host, wait=60))
            await until_async(lambda: rooms.rooms[code].seats[0].waiting)
            given_up.cancel()
            await asyncio.wait([given_up])
            rooms.send(code, guest, b"answer")
            self.assertEqual(await rooms.receive_async(code, host, wait=0), [b"answer"])  # not lost
            heard = asyncio.ensure_future(rooms.receive_async(code, host, wait=60))
            await until_async(lambda: rooms.rooms[code].seats[0].waiting)
            rooms.close(code, guest)
            self.assertEqual(await heard, [])

        asyncio.run(waits())


async def until_async(condition, timeout=60):
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("not so in %d s" % timeout)
        await asyncio.sleep(0.01)


class Relay(unittest.TestCase):
    """The rooms as serve.py serves them under /duel/."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="valdrun-relay-")
        cls.server = serve.PageServer(cls.folder, ice_servers=["stun:stun.example.org:3478"]).start()
        cls.port = cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def ask(self, method, path, body=None, seat=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        sent = dict(headers or {})
        if seat:
            sent["X-Valdrun-Seat"] = seat
        connection.request(method, "/duel/" + path, body=body, headers=sent)
        response = connection.getresponse()
        answer = json.loads(response.read() or b"null")
        connection.close()
        return response.status, answer

    def test_two_pages_meet_through_a_room(self):
        self.assertEqual(self.ask("GET", "config"), (200, {"iceServers": [{"urls": "stun:stun.example.org:3478"}]}))
        status, made = self.ask("POST", "rooms")
        self.assertEqual(status, 201)
        status, joined = self.ask("POST", "rooms/%s/seats" % made["room"])
        self.assertEqual(status, 201)
        messages = "rooms/%s/messages" % made["room"]
        self.assertEqual(self.ask("POST", messages, '{"kind": "offer"}', joined["seat"]), (200, {}))
        self.assertEqual(self.ask("GET", messages, seat=made["seat"]), (200, {"messages": ['{"kind": "offer"}']}))
        self.assertEqual(self.ask("DELETE", "rooms/" + made["room"], seat=joined["seat"]), (200, {}))
        self.assertEqual(self.ask("GET", messages, seat=made["seat"])[0], 404)

    def test_what_the_rooms_refuse(self):
        _, made = self.ask("POST", "rooms")
        messages = "rooms/%s/messages" % made["room"]
        cases = [  # method, path, body, seat, headers, status
            ("GET", messages, None, "a guess", None, 403),
            ("GET", messages, None, None, None, 403),
            ("POST", messages, "x", made["seat"], {"Content-Length": str(relay.MAX_MESSAGE + 1)}, 413),
            ("POST", messages, "x", made["seat"], {"Content-Length": "many"}, 400),
            ("GET", "rooms/nothere/messages", None, made["seat"], None, 404),
            ("PUT", "rooms", None, None, None, 501),
            ("GET", "rooms", None, None, None, 404),
            ("POST", "config", None, None, None, 404),
        ]
        for method, path, body, seat, headers, status in cases:
            with self.subTest(method=method, path=path, status=status):
                if status == 501:
                    connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
                    connection.request(method, "/duel/" + path)
                    self.assertEqual(connection.getresponse().status, status)
                    connection.close()
                    continue
                self.assertEqual(self.ask(method, path, body, seat, headers)[0], status)


if __name__ == "__main__":
    unittest.main(verbosity=2)
