# SPDX-License-Identifier: GPL-3.0-or-later
"""The rooms where two pages meet for a network duel: one page makes a room and sends its
link to a friend; the friend's page takes the room's other seat; the two pages pass each other
their connection offers (WebRTC's session descriptions) through the room, and then play page
to page. Nothing of the duel itself passes here.

Safe to put on the internet. Whoever holds a room's code may take its free seat; only the two
seats' keys read and send its messages, and a code and a key are 128 random bits each. What
the rooms hold is capped:

- a room holds two pages; a message is at most MAX_MESSAGE bytes; a seat sends at most RATE
  messages a minute, finds at most QUEUE waiting, and waits for them in one request at a time;
- a client (one address, told by the server) makes at most MADE_A_MINUTE rooms a minute and
  has at most UNJOINED rooms waiting for their guest at once;
- there are at most MAX_ROOMS rooms, and the messages waiting in all of them together are at
  most MAX_QUEUED bytes; past either, the server says it has no room now (503);
- a room nobody asked about for IDLE seconds is gone; everything is kept in memory, nothing
  on disk.

A full room (both seats' messages waiting, QUEUE of MAX_MESSAGE bytes each) holds about half
a megabyte, an empty one under a kilobyte (bench/web_server.py measures both), so MAX_ROOMS
empty rooms and MAX_QUEUED bytes of messages keep the whole under a hundred megabytes.
"""

import asyncio
import collections
import secrets
import threading
import time

MAX_ROOMS = 10000
MAX_MESSAGE = 16384             # bytes of one message
MAX_QUEUED = 64 * 1024 * 1024   # bytes of the messages waiting in all rooms together
QUEUE = 16                      # messages waiting for a seat
RATE = 30                       # messages a seat sends in a minute
MADE_A_MINUTE = 6               # rooms a client makes in a minute
UNJOINED = 3                    # a client's rooms waiting for their guest at once
IDLE = 600                      # seconds a room lives without a request
WAIT = 20                       # seconds a page waits for a message before it asks again
MINUTE = 60                     # seconds

GONE = "This duel's room is gone: its link is old, or the duel has begun"


class RelayError(Exception):
    """A request the rooms refuse: its HTTP status and the sentence for the page."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


class Seat:
    def __init__(self):
        self.key = secrets.token_urlsafe(16)
        self.inbox = []         # messages from the other seat, oldest first
        self.sent = []          # times of the messages sent in the last minute
        self.waiting = False    # a request waits for the seat's messages
        self.wake = None        # called when a message comes or the room goes, while one waits


class Room:
    def __init__(self, code, client, now):
        self.code = code
        self.client = client    # who made it, while it waits for its guest
        self.seats = [Seat()]
        self.touched = now


class Rooms:
    """The rooms of one server; every method may be called from any thread. clock gives
    seconds (time.monotonic), and may be a test's. A client is any key the server counts a
    caller's rooms under (its address); None counts nothing."""

    def __init__(self, clock=time.monotonic):
        self.clock = clock
        self.rooms = collections.OrderedDict()  # code: room, the least recently touched first
        self.made = {}          # client: times of the rooms it made in the last minute
        self.unjoined = collections.Counter()   # client: its rooms waiting for their guest
        self.queued = 0         # bytes of the messages waiting in all rooms
        self.swept = clock()    # when self.made last lost its old clients
        self.lock = threading.Condition()

    def _touch(self, room, now):
        room.touched = now
        self.rooms.move_to_end(room.code)

    def _drop(self, room):
        del self.rooms[room.code]
        self._joined(room)
        for seat in room.seats:
            self.queued -= sum(len(message) for message in seat.inbox)
            seat.inbox = []
        self._wake(*room.seats)

    def _joined(self, room):
        """The room no longer waits for its guest."""
        if room.client is not None:
            self.unjoined[room.client] -= 1
            if not self.unjoined[room.client]:
                del self.unjoined[room.client]
            room.client = None

    def _wake(self, *seats):
        self.lock.notify_all()
        for seat in seats:
            if seat.wake:
                seat.wake()

    def _expire(self, now):
        while self.rooms:
            room = next(iter(self.rooms.values()))
            if now - room.touched <= IDLE:
                break
            self._drop(room)
        if now - self.swept > MINUTE:
            self.made = {client: times for client, times in self.made.items() if now - times[-1] < MINUTE}
            self.swept = now

    def _room(self, code):
        now = self.clock()
        self._expire(now)
        room = self.rooms.get(code)
        if room is None:
            raise RelayError(404, GONE)
        return room, now

    def _seat(self, code, key):
        """The room and the seat that key opens in it."""
        room, now = self._room(code)
        for seat in room.seats:
            if secrets.compare_digest(seat.key, key or ""):
                self._touch(room, now)
                return room, seat
        raise RelayError(403, "Not a seat of this room")

    def _may_make(self, client, now):
        times = [at for at in self.made.get(client, ()) if now - at < MINUTE]
        if len(times) >= MADE_A_MINUTE:
            raise RelayError(429, "This address has made %d rooms in the last minute; wait a minute" % len(times))
        if self.unjoined[client] >= UNJOINED:
            raise RelayError(429, "This address's %d rooms all wait for a friend; wait for one, or for "
                             "them to go in ten minutes" % UNJOINED)
        self.made[client] = times + [now]
        self.unjoined[client] += 1

    def make(self, client=None):
        """A new room, with its code and the key of its first seat."""
        with self.lock:
            now = self.clock()
            self._expire(now)
            if len(self.rooms) >= MAX_ROOMS:
                raise RelayError(503, "The server has no room for another duel now; try again later")
            if client is not None:
                self._may_make(client, now)
            code = secrets.token_urlsafe(16)
            room = self.rooms[code] = Room(code, client, now)
            return code, room.seats[0].key

    def join(self, code):
        """The key of the room's second seat."""
        with self.lock:
            room, now = self._room(code)
            if len(room.seats) == 2:
                raise RelayError(409, "This duel already has its two players")
            room.seats.append(Seat())
            self._joined(room)
            self._touch(room, now)
            return room.seats[1].key

    def send(self, code, key, message):
        """Passes message (bytes) to the room's other seat."""
        with self.lock:
            room, seat = self._seat(code, key)
            if len(message) > MAX_MESSAGE:
                raise RelayError(413, "A message is at most %d bytes" % MAX_MESSAGE)
            now = self.clock()
            seat.sent = [at for at in seat.sent if now - at < MINUTE] + [now]
            if len(seat.sent) > RATE:
                raise RelayError(429, "Too many messages; wait a minute")
            if len(room.seats) < 2:
                raise RelayError(409, "Nobody has taken this room's other seat yet")
            other = room.seats[1 - room.seats.index(seat)]
            if len(other.inbox) >= QUEUE:
                raise RelayError(429, "The other page has not read its messages")
            if self.queued + len(message) > MAX_QUEUED:
                raise RelayError(503, "The server holds too many messages now; try again later")
            other.inbox.append(message)
            self.queued += len(message)
            self._wake(other)

    def _claim(self, code, key):
        """The room and the seat key opens, for one request that waits for its messages."""
        room, seat = self._seat(code, key)
        if seat.waiting:
            raise RelayError(429, "This page already waits for its messages")
        seat.waiting = True
        return room, seat

    def _take(self, room, seat):
        """The seat's messages, which it no longer waits for."""
        seat.waiting = False
        seat.wake = None
        messages, seat.inbox = seat.inbox, []
        self.queued -= sum(len(message) for message in messages)
        if self.rooms.get(room.code) is room:
            self._touch(room, self.clock())
        return messages

    def receive(self, code, key, wait=WAIT):
        """The messages waiting for the seat, waiting up to wait seconds for one; a thread
        waits here."""
        with self.lock:
            room, seat = self._claim(code, key)
            try:
                self.lock.wait_for(lambda: seat.inbox or self.rooms.get(code) is not room, wait)
            finally:
                messages = self._take(room, seat)
            return messages

    async def receive_async(self, code, key, wait=WAIT):
        """As receive(), for a caller on an event loop: it waits without holding a thread. A
        request given up (its client gone) leaves the messages for the next."""
        loop = asyncio.get_running_loop()
        woken = asyncio.Event()
        with self.lock:
            room, seat = self._claim(code, key)
            must_wait = not seat.inbox
            seat.wake = lambda: loop.call_soon_threadsafe(woken.set)
        try:
            if must_wait:
                await asyncio.wait_for(woken.wait(), wait)
        except asyncio.TimeoutError:
            pass
        except asyncio.CancelledError:
            with self.lock:
                seat.waiting = False
                seat.wake = None
            raise
        with self.lock:
            return self._take(room, seat)

    def close(self, code, key):
        """Either page ends the room: the duel has begun, or its page has given up."""
        with self.lock:
            room, _ = self._seat(code, key)
            self._drop(room)
