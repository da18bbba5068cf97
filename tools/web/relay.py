# SPDX-License-Identifier: GPL-3.0-or-later
"""The rooms where two pages meet for a network duel: one page makes a room and sends its
link to a friend; the friend's page takes the room's other seat; the two pages pass each other
their connection offers (WebRTC's session descriptions) through the room, and then play page
to page. Nothing of the duel itself passes here.

Safe to put on the internet: a room's code and each seat's key are 128 random bits; a room
holds two pages; a message is at most MAX_MESSAGE bytes, a seat sends at most RATE messages a
minute, finds at most QUEUE waiting and waits for them in one request at a time; a room nobody
asked about for IDLE seconds is gone, and there are at most MAX_ROOMS; everything is kept in
memory, nothing on disk.
"""

import secrets
import threading
import time

MAX_ROOMS = 500
MAX_MESSAGE = 16384     # bytes of one message
QUEUE = 16              # messages waiting for a seat
RATE = 30               # messages a seat sends in a minute
IDLE = 600              # seconds a room lives without a request
WAIT = 20               # seconds a page waits for a message before it asks again


class RelayError(Exception):
    """A request the rooms refuse: its HTTP status and the sentence for the page."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


class Seat:
    def __init__(self):
        self.key = secrets.token_urlsafe(16)
        self.inbox = []     # messages from the other seat, oldest first
        self.sent = []      # times of the messages sent in the last minute
        self.waiting = False  # a request waits for the seat's messages


class Room:
    def __init__(self, now):
        self.seats = [Seat()]
        self.touched = now


class Rooms:
    """The rooms of one server; every method may be called from any thread. clock gives
    seconds (time.monotonic), and may be a test's."""

    def __init__(self, clock=time.monotonic):
        self.clock = clock
        self.rooms = {}
        self.lock = threading.Condition()

    def _expire(self, now):
        for code in [code for code, room in self.rooms.items() if now - room.touched > IDLE]:
            del self.rooms[code]
        self.lock.notify_all()

    def _seat(self, code, key):
        """The room and the seat that key opens in it."""
        now = self.clock()
        self._expire(now)
        room = self.rooms.get(code)
        if room is None:
            raise RelayError(404, "This duel's room is gone: its link is old, or the duel has begun")
        for index, seat in enumerate(room.seats):
            if secrets.compare_digest(seat.key, key or ""):
                room.touched = now
                return room, index
        raise RelayError(403, "Not a seat of this room")

    def make(self):
        """A new room, with its code and the key of its first seat."""
        with self.lock:
            now = self.clock()
            self._expire(now)
            if len(self.rooms) >= MAX_ROOMS:
                raise RelayError(503, "The server has no room for another duel now; try again later")
            code = secrets.token_urlsafe(16)
            room = self.rooms[code] = Room(now)
            return code, room.seats[0].key

    def join(self, code):
        """The key of the room's second seat."""
        with self.lock:
            now = self.clock()
            self._expire(now)
            room = self.rooms.get(code)
            if room is None:
                raise RelayError(404, "This duel's room is gone: its link is old, or the duel has begun")
            if len(room.seats) == 2:
                raise RelayError(409, "This duel already has its two players")
            room.seats.append(Seat())
            room.touched = now
            return room.seats[1].key

    def send(self, code, key, message):
        """Passes message (bytes) to the room's other seat."""
        with self.lock:
            room, index = self._seat(code, key)
            if len(message) > MAX_MESSAGE:
                raise RelayError(413, "A message is at most %d bytes" % MAX_MESSAGE)
            seat = room.seats[index]
            now = self.clock()
            seat.sent = [at for at in seat.sent if now - at < 60] + [now]
            if len(seat.sent) > RATE:
                raise RelayError(429, "Too many messages; wait a minute")
            if len(room.seats) < 2:
                raise RelayError(409, "Nobody has taken this room's other seat yet")
            other = room.seats[1 - index]
            if len(other.inbox) >= QUEUE:
                raise RelayError(429, "The other page has not read its messages")
            other.inbox.append(message)
            self.lock.notify_all()

    def receive(self, code, key, wait=WAIT):
        """The messages waiting for the seat, waiting up to wait seconds for one."""
        with self.lock:
            room, index = self._seat(code, key)
            seat = room.seats[index]
            if seat.waiting:
                raise RelayError(429, "This page already waits for its messages")
            seat.waiting = True
            try:
                deadline = self.clock() + wait
                while not seat.inbox and self.rooms.get(code) is room:
                    left = deadline - self.clock()
                    if left <= 0:
                        break
                    self.lock.wait(min(left, 1.0))
                    room.touched = self.clock()
            finally:
                seat.waiting = False
            messages, seat.inbox = seat.inbox, []
            return messages

    def close(self, code, key):
        """Either page ends the room: the duel has begun, or its page has given up."""
        with self.lock:
            self._seat(code, key)
            del self.rooms[code]
            self.lock.notify_all()
