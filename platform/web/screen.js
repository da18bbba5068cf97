// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture in the page. The picture fills the largest 4:3 box that fits the page's
// window (the whole screen in full screen), and the game draws it at the device's own pixels:
// the box's size times the device's pixel ratio, rounded to whole pixels. Every change of that
// size (the window, the pixel ratio, full screen, the frame-rate guard) reaches the game as a
// window's resize does on the desktop.
//
// The frame-rate guard. A browser that draws WebGL in software may not hold 60 frames a
// second at a large size. The guard measures the frames' intervals and draws at a smaller
// size while that is faster, in steps of STEP of the width and height, never below 640 by 480
// (or the box itself, where that is smaller) and always 4:3. It keeps what it measured at
// each step for a while, steps down only where the step below was not measured to be as
// slow, and tries the step above again once that measure is old: so it comes back up when the
// drawing has become cheaper, and does not stay small when it is the machine that is slow,
// not the drawing. ?guard=off in the page's address draws at the box's full size always.

'use strict';

const GAME_WIDTH = 640;               // the game's own picture, pixels: the guard's floor
const GAME_HEIGHT = 480;
const GUARD_STEP = 0.85;              // each step's width and height, of the step above's
const GUARD_SAMPLE_FRAMES = 40;       // intervals measured at a step before deciding
const GUARD_SETTLE_FRAMES = 8;        // frames left out after the size changes
const GUARD_SLOW_MS = 20.5;           // a median interval above it misses frames at 60 a second
const GUARD_FAST_MS = 18.5;           // at or below it, the step holds 60 a second
const GUARD_SAME = 0.1;               // two medians within a tenth of each other are alike
const GUARD_MEMORY_MS = 8000;         // how long a step's measure is trusted
// The game's keys, kept from the browser's own shortcuts in full screen where the browser
// lets a page do so (Ctrl+W, Ctrl+N, Ctrl+T would otherwise close or open tabs). Escape is
// left to the browser, which leaves full screen with it.
const LOCKED_KEYS = ['KeyW', 'KeyA', 'KeyS', 'KeyD', 'KeyO', 'KeyP', 'KeyN', 'KeyT', 'KeyQ',
    'Space', 'Enter', 'ControlLeft', 'ControlRight', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'F1', 'Tab'];

class PageScreen {
    // stage: the element the picture fills (full screen takes it whole); resize(width,
    // height) hands the game its drawable's new size; complain(text) tells the game's
    // standard error why full screen was refused.
    constructor(stage, resize, complain) {
        this.stage = stage;
        this.resize = resize;
        this.complain = complain;
        this.canvas = null;
        this.sent = null;               // [width, height] the game was last given
        this.guarding = new URLSearchParams(location.search).get('guard') !== 'off';
        this.step = 0;                  // 0 draws at the box's full size, each step STEP smaller
        this.measured = new Map();      // step -> {median, at}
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

    // The largest 4:3 box in the stage, in CSS pixels.
    box() {
        const width = Math.min(this.stage.clientWidth, this.stage.clientHeight * 4 / 3);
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
        const sorted = this.intervals.sort((a, b) => a - b);
        const median = sorted[sorted.length >> 1];
        this.intervals = [];
        const now = performance.now();
        this.measured.set(this.step, {median, at: now});
        const known = (step) => {
            const measure = this.measured.get(step);
            return measure && now - measure.at < GUARD_MEMORY_MS ? measure.median : null;
        };
        const below = known(this.step + 1);
        const above = known(this.step - 1);
        let step = this.step;
        if (median > GUARD_SLOW_MS) {
            // Where the step above was no slower, the size is not what makes it slow.
            const aboveAlike = above !== null && above <= median * (1 + GUARD_SAME);
            if (this.canStepDown() && !aboveAlike && (below === null || below < median * (1 - GUARD_SAME)))
                step++;
            else if (this.step > 0 && (above === null || aboveAlike))
                step--;
        } else if (median <= GUARD_FAST_MS && this.step > 0 && (above === null || above <= GUARD_SLOW_MS)) {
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
