// SPDX-License-Identifier: GPL-3.0-or-later
// A network duel between two pages. "Play with a friend" makes a room on the page's server
// (tools/web/relay.py) and shows its link; the page that opens the link takes the room's other
// seat. Through the room the two pages pass each other one offer and one answer (WebRTC's
// session descriptions, with every address the browser found for itself), then open a data
// channel page to page, reliable and in order, and the room is closed: the duel's messages
// never pass through the server. The game's lockstep (platform/web/hpageduel.cpp) takes the
// channel's news from news(), frame by frame: 'open', each message's bytes, 'closed' when the
// channel closes, 'failed' when no channel can be had.

'use strict';

const DUEL_RELAY = 'duel/';
const DUEL_LINK = /^#join=([A-Za-z0-9_-]{16,64})$/;
const GATHER_MS = 5000;         // the addresses a browser finds in this time are offered
const RELEASE_MS = 1000;        // what was sent is delivered within this, or given up on
const OPEN_MS = 20000;          // the channel opens within this once the offers have passed

// Sentences for the player, besides the game's own.
const DUEL_SAY = {
    sendLink: 'Send your friend this link; the duel begins when they open it:',
    waiting: 'Waiting for your friend\u2026',
    joining: 'Joining your friend\u2019s duel\u2026',
    connecting: 'Your friend is here; connecting the two pages\u2026',
    noServer: (what) => 'No room for a network duel could be made: ' + what,
    noRoom: (what) => 'This duel cannot be joined: ' + what + '. The game goes on at one keyboard.',
    unreachable: 'The two pages could not reach each other: on different networks they need a '
        + 'STUN server, or a TURN server, which the page\u2019s server names. The game goes on '
        + 'at one keyboard.',
    notSecure: 'A network duel needs the page over HTTPS (or on this machine).',
};

// The page's side of one network duel; the game's run takes it as Module.page.duel.
class PageDuel {
    // host: this page made the room; room: its code; seat: this page's key to it.
    constructor(host, room, seat, say) {
        this.host = host;
        this.room = room;
        this.seat = seat;
        this.say = say;
        this.where = PageDuel.link(room);
        this.queue = [];            // news for the game, oldest first
        this.peer = null;
        this.channel = null;
        this.met = false;           // this page's offer or answer has passed: the room is done
        this.opened = false;        // the channel has opened
        this.over = false;
        this.connect().catch((error) => this.fail(DUEL_SAY.noRoom(error.message)));
    }

    // The link a friend opens to join room.
    static link(room) {
        return new URL(location.pathname + '#join=' + room, location.origin).href;
    }

    // The room the page's address names, if any (a friend's link), taken off the address so
    // that a reload does not try again.
    static asked() {
        const match = DUEL_LINK.exec(location.hash);
        if (match)
            history.replaceState(null, '', location.pathname + location.search);
        return match ? match[1] : null;
    }

    static async relay(method, path, seat, body) {
        const headers = {'Content-Type': 'application/json'};
        if (seat)
            headers['X-Valdrun-Seat'] = seat;
        let response;
        try {
            response = await fetch(DUEL_RELAY + path, {method, headers, cache: 'no-store',
                body: body === undefined ? undefined : JSON.stringify(body)});
        } catch (error) {
            throw new Error('the page\u2019s server does not answer');
        }
        const answer = await response.json().catch(() => ({error: 'the page\u2019s server has no rooms'}));
        if (!response.ok)
            throw new Error(answer.error || response.statusText);
        return answer;
    }

    // Browsers give WebRTC only to a secure page.
    static needsSecurePage() {
        if (!window.isSecureContext || typeof RTCPeerConnection === 'undefined')
            throw new Error(DUEL_SAY.notSecure);
    }

    // A new room, this page the host.
    static async make(say) {
        PageDuel.needsSecurePage();
        const {room, seat} = await PageDuel.relay('POST', 'rooms');
        return new PageDuel(true, room, seat, say);
    }

    // The other seat of a friend's room.
    static async join(room, say) {
        PageDuel.needsSecurePage();
        const {seat} = await PageDuel.relay('POST', 'rooms/' + room + '/seats');
        return new PageDuel(false, room, seat, say);
    }

    async connect() {
        this.say(this.host ? DUEL_SAY.waiting : DUEL_SAY.joining, this.host ? this.where : null);
        const {iceServers} = await PageDuel.relay('GET', 'config');
        this.peer = new RTCPeerConnection({iceServers});
        // Once the channel is open, a connection that fails is the game's to see (silence).
        this.peer.onconnectionstatechange = () => {
            if (this.peer && this.peer.connectionState === 'failed' && !this.opened)
                this.fail(DUEL_SAY.unreachable);
        };
        if (this.host) {
            this.peer.ondatachannel = (event) => this.use(event.channel);
        } else {
            this.use(this.peer.createDataChannel('duel', {ordered: true}));
            await this.peer.setLocalDescription(await this.peer.createOffer());
            await this.gathered();
            await this.post({kind: 'offer', sdp: this.peer.localDescription.sdp});
        }
        // The room's messages until the offer and the answer have passed.
        while (!this.over && !this.met) {
            const {messages} = await PageDuel.relay('GET', 'rooms/' + this.room + '/messages', this.seat);
            for (const text of messages)
                await this.offered(JSON.parse(text));
        }
        setTimeout(() => {
            if (!this.opened)
                this.fail(DUEL_SAY.unreachable);
        }, OPEN_MS);
    }

    async offered(message) {
        if (this.over || !message || typeof message.sdp !== 'string')
            return;
        if (this.host && message.kind === 'offer' && !this.peer.remoteDescription) {
            this.say(DUEL_SAY.connecting);
            await this.peer.setRemoteDescription({type: 'offer', sdp: message.sdp});
            await this.peer.setLocalDescription(await this.peer.createAnswer());
            await this.gathered();
            await this.post({kind: 'answer', sdp: this.peer.localDescription.sdp});
            this.met = true;
        } else if (!this.host && message.kind === 'answer' && !this.peer.remoteDescription) {
            await this.peer.setRemoteDescription({type: 'answer', sdp: message.sdp});
            this.met = true;
        }
    }

    post(message) {
        return PageDuel.relay('POST', 'rooms/' + this.room + '/messages', this.seat, message);
    }

    // Every address the browser finds for itself goes in the one offer or answer.
    gathered() {
        return new Promise((resolve) => {
            if (this.peer.iceGatheringState === 'complete')
                return resolve();
            const done = () => {
                if (this.peer && this.peer.iceGatheringState !== 'complete')
                    return;
                clearTimeout(timer);
                resolve();
            };
            const timer = setTimeout(resolve, GATHER_MS);
            this.peer.addEventListener('icegatheringstatechange', done);
        });
    }

    channelOpen() {
        return this.channel && this.channel.readyState === 'open';
    }

    use(channel) {
        this.channel = channel;
        channel.binaryType = 'arraybuffer';
        channel.onopen = () => {
            this.opened = true;
            this.queue.push('open');
            // The guest needs the room last: it closes it.
            if (!this.host)
                PageDuel.relay('DELETE', 'rooms/' + this.room, this.seat).catch(() => {});
        };
        channel.onmessage = (event) => this.queue.push(typeof event.data === 'string'
            ? new Uint8Array(0) : new Uint8Array(event.data));
        channel.onclose = () => this.queue.push('closed');
    }

    // No channel can be had: said, and the game goes on at one keyboard.
    fail(sentence) {
        if (this.over)
            return;
        this.say(sentence);
        this.drop();
        this.queue.push('failed');
    }

    // The game's news, oldest first; null when there is none.
    news() {
        return this.queue.length ? this.queue.shift() : null;
    }

    send(bytes) {
        if (this.channelOpen())
            this.channel.send(bytes);
    }

    // Closes the channel once what was sent is delivered, or a second has passed.
    release() {
        this.over = true;
        const channel = this.channel;
        const until = performance.now() + RELEASE_MS;
        const close = () => {
            if (channel && channel.readyState === 'open' && channel.bufferedAmount > 0 && performance.now() < until)
                return setTimeout(close, 20);
            this.drop();
        };
        close();
    }

    drop() {
        this.over = true;
        if (this.channel)
            this.channel.onclose = null;
        if (this.peer)
            this.peer.close();
        this.peer = null;
        this.channel = null;
    }
}
