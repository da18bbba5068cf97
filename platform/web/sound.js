// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound in a page, through the Web Audio API (platform/hsound.h is the game's side;
// platform/web/hsound.cpp hands its calls here). One AudioContext for the page, kept across
// its runs: every sound goes through one master gain, which is 0 while muted, so that muting
// is one change whatever plays. An effect is a buffer source through a stereo panner; the
// music is one looping buffer source at a time, and a new loop starts where the old one stops
// (both at the same moment of the context's clock), so the switch has no gap.
//
// The browser lets a page's sound start only after a key, a tap or a click (its autoplay
// rule): the context is made at once, suspended, and resumed at the first of them, saying
// nothing. The sounds come in a package of their own (tools/web/page.py), which the page
// fetches once the duel's files are in, so that nothing of theirs slows the game's start;
// each file is decoded once, when the game names it. A file the browser cannot decode (Ogg
// Vorbis music in some browsers) stays silent, the effects play on.
//
// The player's mute (M on this page's keyboard, or the button beside full screen) is this
// page's alone and kept for the next visit.

'use strict';

const SOUND_MUTED_KEY = 'valdrun-muted';  // localStorage: "1" while muted
const SOUND_EFFECTS_KEPT = 64;            // the latest effects, for stats()
const SOUND_WAKERS = ['keydown', 'mousedown', 'pointerup', 'touchend'];  // the browser's gestures
const KEY_M = 77;

// The mute kept for the next visit; a browser that keeps nothing for the page (storage turned
// off) forgets it.
function keptMute() {
    try {
        return localStorage.getItem(SOUND_MUTED_KEY);
    } catch (error) {
        return null;
    }
}

function keepMute(value) {
    try {
        localStorage.setItem(SOUND_MUTED_KEY, value);
    } catch (error) {
        // forgotten at the next visit
    }
}

class PageSound {
    constructor() {
        const Context = window.AudioContext || window.webkitAudioContext;
        this.context = Context ? new Context({latencyHint: 'interactive'}) : null;
        this.muted = keptMute() === '1';
        this.files = new Map();     // name -> bytes, from the package
        this.wanted = new Set();    // the names the game opened
        this.buffers = new Map();   // name -> AudioBuffer, once decoded
        this.decoding = new Set();  // names asked of the decoder
        this.refused = new Set();   // names it would not decode
        this.loop = null;           // {name, source} of the music playing
        this.played = [];           // the latest effects: {file, frame, at, delayMs}
        this.onMuted = () => {};    // told of each change of the mute
        if (!this.context)
            return;
        this.master = this.context.createGain();
        this.master.gain.value = this.muted ? 0 : 1;
        this.master.connect(this.context.destination);
        const wake = () => this.wake();
        for (const kind of SOUND_WAKERS)
            window.addEventListener(kind, wake, true);
        // M mutes here and goes on to the game as any key does (keys.js), so this page's keys
        // alone ever reach this page's mute.
        window.addEventListener('keydown', (event) => {
            if (event.keyCode === KEY_M && !event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey
                && event.target.tagName !== 'INPUT')
                this.toggleMute();
        }, true);
    }

    // At a player's gesture: the context starts, where the browser lets it (asked before,
    // the browser would refuse and complain in the console).
    wake() {
        const acted = !navigator.userActivation || navigator.userActivation.hasBeenActive;
        if (this.context && this.context.state === 'suspended' && acted)
            this.context.resume().then(() => this.startLoop(), () => {});
    }

    // The package's files, as its list in the build gives them.
    arrived(bytes, files) {
        for (const [name, start, end] of files)
            this.files.set(name, bytes.subarray(start, end));
        this.decode();
    }

    // The game's files, effects and loops alike: decoded once they are in.
    open(names) {
        for (const name of names)
            this.wanted.add(name);
        this.decode();
    }

    decode() {
        if (!this.context)
            return;
        for (const name of this.wanted) {
            const bytes = this.files.get(name);
            if (!bytes || this.decoding.has(name))
                continue;
            this.decoding.add(name);
            // decodeAudioData takes its buffer away: it gets a copy.
            this.context.decodeAudioData(bytes.slice().buffer).then((buffer) => {
                this.buffers.set(name, buffer);
                this.startLoop();
            }, () => this.refused.add(name));
        }
    }

    // `frame` is the game's, for the tests and the benchmark.
    playEffect(name, pan, frame) {
        const buffer = this.buffers.get(name);
        if (!buffer || !this.context || this.context.state !== 'running')
            return;
        const source = new AudioBufferSourceNode(this.context, {buffer});
        const panner = new StereoPannerNode(this.context, {pan: Math.max(-1, Math.min(1, pan))});
        source.connect(panner).connect(this.master);
        const at = this.context.currentTime;
        source.start(at);
        this.played.push({file: name, frame, at, delayMs: this.delayTo(at)});
        if (this.played.length > SOUND_EFFECTS_KEPT)
            this.played.shift();
    }

    // Milliseconds from now (the frame that asks) to when the sound that starts at the
    // context's time `at` leaves the speakers: the context renders ahead of what is heard,
    // and getOutputTimestamp says which of its moments is heard when. Null until it knows.
    delayTo(at) {
        const heard = this.context.getOutputTimestamp();
        if (!heard.performanceTime)
            return null;
        const heardNow = heard.contextTime + (performance.now() - heard.performanceTime) / 1000;
        return Math.max(0, at - heardNow) * 1000;
    }

    // The loop named, in place of the one playing; the one playing already goes on.
    playLoop(name) {
        if (this.loop && this.loop.name === name)
            return;
        const old = this.loop && this.loop.source;
        this.loop = {name, source: null};
        this.startLoop(old);
    }

    // The loop wanted, once it is decoded and the context runs (a source started before
    // would be refused); the one it replaces stops at the moment it starts.
    startLoop(old = null) {
        const buffer = this.loop && this.buffers.get(this.loop.name);
        if (!buffer || this.loop.source || this.context.state !== 'running') {
            if (old)
                old.stop();
            return;
        }
        const at = this.context.currentTime;
        this.loop.source = new AudioBufferSourceNode(this.context, {buffer, loop: true});
        this.loop.source.connect(this.master);
        this.loop.source.start(at);
        if (old)
            old.stop(at);
    }

    stopLoop() {
        if (this.loop && this.loop.source)
            this.loop.source.stop();
        this.loop = null;
    }

    toggleMute() {
        this.muted = !this.muted;
        keepMute(this.muted ? '1' : '0');
        if (this.context)
            this.master.gain.setValueAtTime(this.muted ? 0 : 1, this.context.currentTime);
        this.onMuted(this.muted);
    }

    // The end of a run: nothing plays on; what was decoded stays for the next.
    close() {
        this.stopLoop();
        this.wanted.clear();
    }

    // For the tests and the benchmark: the context's state, its clock (s) and latencies (ms),
    // what is decoded, and the latest effects: each one's game frame, its start on the
    // context's clock and its delay from its frame to the output.
    stats() {
        const context = this.context || {};
        return {
            state: context.state || 'none', muted: this.muted, time: context.currentTime || 0,
            baseLatencyMs: (context.baseLatency || 0) * 1000, outputLatencyMs: (context.outputLatency || 0) * 1000,
            decoded: [...this.buffers.keys()], refused: [...this.refused], loop: this.loop ? this.loop.name : null,
            effects: this.played.slice(),
        };
    }
}
