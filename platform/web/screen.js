// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture in the page. The picture fills the largest 4:3 box that fits the page's
// window (the whole screen in full screen), and the game draws it at the device's own pixels:
// the box's size times the device's pixel ratio, rounded to whole pixels. Every change of that
// size (the window, the pixel ratio, full screen, the frame-rate guard) reaches the game as a
// window's resize does on the desktop.
//
// The frame-rate guard. A browser that draws WebGL in software may not hold the screen's
// frame rate at a large size. The guard measures the frames' intervals against the screen's
// own (the shortest it sees) and draws at a smaller size while frames are missed, in steps of
// STEP of the width and height, never below 640 by 480 (or the box itself, where that is
// smaller) and always 4:3. A frame missed takes two of the screen's intervals, so the mean
// interval over a second and a half tells what share of frames is missed: above SLOW, more
// than one in twenty. It keeps what it measured at each step for a while, steps down only where
// the step below was not measured to miss as many, goes back up where a smaller step did not
// help, and tries the step above again once that measure is old: so it comes back up when the
// drawing has become cheaper, and does not stay small when it is the machine that is slow,
// not the drawing. ?guard=off in the page's address draws at the box's full size always.

'use strict';

const GAME_WIDTH = 640;               // the game's own picture, pixels: the guard's floor
const GAME_HEIGHT = 480;
const GUARD_STEP = 0.85;              // each step's width and height, of the step above's
const GUARD_SAMPLE_FRAMES = 90;       // intervals measured at a step before deciding
const GUARD_SETTLE_FRAMES = 8;        // frames left out after the size changes
const GUARD_SLOW = 0.05;              // the share of frames missed above which a step is slow
const GUARD_FAST = 0.02;              // at or below it, a step holds the frame rate
const GUARD_SAME = 0.03;              // two shares this close are alike
const GUARD_LONGEST = 3;              // an interval counts for at most this many of the screen's:
                                      // the browser's own pauses are not the drawing's
const GUARD_MEMORY_MS = 15000;        // how long a step's measure is trusted
const GUARD_SCREEN_MS = 1000 / 60;    // a screen's interval at most: frames all late by one
                                      // interval must not pass for a slower screen
// The game's keys, kept from the browser's own shortcuts in full screen where the browser
// lets a page do so (Ctrl+W, Ctrl+N, Ctrl+T would otherwise close or open tabs). Escape is
// left to the browser, which leaves full screen with it.
const LOCKED_KEYS = ['KeyW', 'KeyA', 'KeyS', 'KeyD', 'KeyO', 'KeyP', 'KeyN', 'KeyT', 'KeyQ',
    'Space', 'Enter', 'ControlLeft', 'ControlRight', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'F1', 'Tab'];

class PageScreen {
    // stage: the element the picture fills (full screen takes it whole); resize(width,
    // height) hands the game its drawable's new size; complain(text) tells the game's
    // standard error why full screen was refused; everyFrame() runs in each frame the game
    // draws.
    constructor(stage, resize, complain, everyFrame) {
        this.stage = stage;
        this.resize = resize;
        this.complain = complain;
        this.everyFrame = everyFrame;
        this.canvas = null;
        this.sent = null;               // [width, height] the game was last given
        this.guarding = new URLSearchParams(location.search).get('guard') !== 'off';
        this.step = 0;                  // 0 draws at the box's full size, each step STEP smaller
        this.measured = new Map();      // step -> {missed, at}: its share of frames missed, and when
        this.refresh = GUARD_SCREEN_MS; // the screen's interval, ms: at most 60 a second's, or the shortest seen
        this.intervals = [];
        this.settle = GUARD_SETTLE_FRAMES;
        this.lastFrame = null;
        this.frameRequest = null;
        this.pixelRatio = window.devicePixelRatio;
        window.addEventListener('resize', () => this.fit());
        document.addEventListener('fullscreenchange', () => this.fit());
    }

    // The canvas the game draws on from now on, and whose size it is to be told: the game
    // starts at the canvas's size, and the guard watches the frames while a game draws.
    attach(canvas) {
        this.size(canvas);
        this.canvas = canvas;
        this.sent = null;
        this.fit();
        if (this.frameRequest === null)
            this.frameRequest = requestAnimationFrame((time) => this.frame(time));
    }

    // The canvas shown in the box.
    place(canvas) {
        const [boxWidth, boxHeight] = this.box();
        canvas.style.width = boxWidth + 'px';
        canvas.style.height = boxHeight + 'px';
    }

    // A canvas made ready for a game: in the box, with a picture of the drawable's size.
    size(canvas) {
        this.place(canvas);
        [canvas.width, canvas.height] = this.drawingSize();
    }

    detach() {
        this.canvas = null;
        if (this.frameRequest !== null)
            cancelAnimationFrame(this.frameRequest);
        this.frameRequest = null;
        this.lastFrame = null;
    }

    // The largest 4:3 box in the stage, within its padding (where touch controls stand), in
    // CSS pixels.
    box() {
        const style = getComputedStyle(this.stage);
        const padding = (one, other) => parseFloat(style[one]) + parseFloat(style[other]);
        const roomWidth = this.stage.clientWidth - padding('paddingLeft', 'paddingRight');
        const roomHeight = this.stage.clientHeight - padding('paddingTop', 'paddingBottom');
        const width = Math.max(0, Math.min(roomWidth, roomHeight * 4 / 3));
        return [width, width * 3 / 4];
    }

    // The drawable's size at the guard's step: whole pixels, 4:3, never below the floor.
    drawingSize() {
        const [, boxHeight] = this.box();
        const full = boxHeight * window.devicePixelRatio;
        const floor = Math.min(full, GAME_HEIGHT);
        const height = Math.max(floor, full * Math.pow(GUARD_STEP, this.step));
        const rounded = Math.max(3, Math.round(height / 3) * 3);
        return [rounded * 4 / 3, rounded];
    }

    // Whether the step below draws anything smaller.
    canStepDown() {
        const [, height] = this.drawingSize();
        const [, boxHeight] = this.box();
        return height > Math.min(boxHeight * window.devicePixelRatio, GAME_HEIGHT) + 1;
    }

    fit() {
        if (!this.canvas)
            return;
        this.place(this.canvas);
        const [width, height] = this.drawingSize();
        if (this.sent && this.sent[0] === width && this.sent[1] === height)
            return;
        this.sent = [width, height];
        this.settle = GUARD_SETTLE_FRAMES;
        this.intervals = [];
        this.resize(width, height);
    }

    frame(time) {
        this.frameRequest = requestAnimationFrame((next) => this.frame(next));
        this.everyFrame();
        // The page zoomed, or the window moved to another screen: not every browser says so
        // with a resize.
        if (window.devicePixelRatio !== this.pixelRatio) {
            this.pixelRatio = window.devicePixelRatio;
            this.measured.clear();
            this.fit();
        }
        const last = this.lastFrame;
        this.lastFrame = time;
        if (!this.guarding || !this.canvas || document.hidden || last === null)
            return;
        if (this.settle > 0) {
            this.settle--;
            return;
        }
        this.intervals.push(time - last);
        if (this.intervals.length >= GUARD_SAMPLE_FRAMES)
            this.judge();
    }

    judge() {
        // The screen's interval: the tenth shortest of a sample, where at least a tenth of the
        // frames come on time; the shortest such ever seen, and no longer than 60 a second's.
        const sorted = this.intervals.sort((a, b) => a - b);
        this.intervals = [];
        this.refresh = Math.min(this.refresh, sorted[Math.floor(sorted.length / 10)]);
        const longest = this.refresh * GUARD_LONGEST;
        const mean = sorted.reduce((sum, interval) => sum + Math.min(interval, longest), 0) / sorted.length;
        const missed = mean / this.refresh - 1;
        const now = performance.now();
        this.measured.set(this.step, {missed, at: now});
        const known = (step) => {
            const measure = this.measured.get(step);
            return measure && now - measure.at < GUARD_MEMORY_MS ? measure.missed : null;
        };
        const below = known(this.step + 1);
        const above = known(this.step - 1);
        let step = this.step;
        if (missed > GUARD_SLOW) {
            // The step below is worth taking when it holds the frame rate, clearly misses
            // fewer, or is yet to be tried. Where it was tried and missed as many, or there is
            // none, the size is not what makes it slow: back up, where the step above missed
            // no more.
            const belowBetter = below === null || below <= GUARD_FAST || below < missed - GUARD_SAME;
            if (this.canStepDown() && belowBetter)
                step++;
            else if (this.step > 0 && (above === null || above <= missed + GUARD_SAME))
                step--;
        } else if (missed <= GUARD_FAST && this.step > 0 && (above === null || above <= GUARD_SLOW)) {
            step--;
        }
        if (step !== this.step) {
            this.step = step;
            this.fit();
        }
    }

    // F1: full screen for the stage, or back. True when the browser was asked; its answer
    // comes later, as a resize.
    toggleFullScreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(() => {});
            return true;
        }
        if (!this.stage.requestFullscreen)
            return false;
        this.stage.requestFullscreen({navigationUI: 'hide'}).then(() => {
            if (navigator.keyboard && navigator.keyboard.lock)
                navigator.keyboard.lock(LOCKED_KEYS).catch(() => {});
        }, (error) => this.complain('Unable to toggle fullscreen: ' + error.message));
        return true;
    }

    showCursor(shown) {
        if (this.canvas)
            this.canvas.style.cursor = shown ? '' : 'none';
    }
}
