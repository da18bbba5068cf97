// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture in the page. The picture fills the largest 4:3 box that fits the page's
// window (the whole screen in full screen), and the game draws it at the device's own pixels:
// the box's size times the device's pixel ratio, rounded to whole pixels. Every change of that
// size (the window, the pixel ratio, full screen, the frame-rate guard) reaches the game as a
// window's resize does on the desktop.
//
// The frame-rate guard. A browser that draws WebGL in software may not hold the screen's
// frame rate at a large size. The guard judges frames on the page's clock (the times the
// browser gives its frames): those of the last WINDOW_MS, or the last FEWEST where frames are
// slower than that, against the screen's own interval (the shortest it sees). A frame that
// comes LATE intervals or more after the one before is missed. Where more than SLOW of the
// frames judged are missed, and more than one of them (one late frame is a hitch, not a
// sustained miss), it draws a step smaller, in steps of STEP of the width and height, never
// below 640 by 480 (or the box itself, where that is smaller) and always 4:3. It judges at
// every frame once the frames since the last change of size fill the window, so a sustained
// miss takes it a step down within about WINDOW_MS, or at the second late frame where frames
// are slower than that.
//
// It steps only down while frames are missed and only up once they are not: up a step after
// the step has held the frame rate (FAST) for CLEAN_MS, and not to a step measured slow
// within MEMORY_MS; down not to a step measured to miss as many, where the size is not what
// makes it slow. So it comes back up when the drawing has become cheaper, tries a step that
// was too slow once every MEMORY_MS at most, and never swings between two steps.
// ?guard=off in the page's address draws at the box's full size always.

'use strict';

const GAME_WIDTH = 640;               // the game's own picture, pixels: the guard's floor
const GAME_HEIGHT = 480;
const GUARD_STEP = 0.85;              // each step's width and height, of the step above's
const GUARD_WINDOW_MS = 500;          // the frames judged: those of the last half second,
const GUARD_FEWEST = 2;               // and at least this many
const GUARD_LATE = 1.5;               // of the screen's intervals: a frame this late is missed
const GUARD_SETTLE_MS = 100;          // frames left out after the size changes (the first always)
const GUARD_SLOW = 0.1;               // the share of frames missed above which a step is slow
const GUARD_FAST = 0.04;              // at or below it, a step holds the frame rate
const GUARD_SAME = 0.05;              // two shares this close are alike
const GUARD_CLEAN_MS = 4000;          // how long a step holds the frame rate before the step above
const GUARD_MEMORY_MS = 15000;        // how long a step's measure is trusted
const GUARD_SCREEN_MS = 1000 / 60;    // a screen's interval at most: frames all late by one
                                      // interval must not pass for a slower screen
const GUARD_PAUSE_MS = 2000;          // a longer interval is the browser's own pause (a hidden
                                      // tab, its question about leaving): judged afresh after it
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
        this.intervals = [];            // the frames' intervals in the window, ms, oldest first
        this.windowMs = 0;              // their sum
        this.settleUntil = null;        // frames before this time are left out; null: until the next
        this.cleanSince = null;         // since when this step has held the frame rate
        this.lastFrame = null;
        this.frameRequest = null;
        this.pixelRatio = window.devicePixelRatio;
        window.addEventListener('resize', () => this.fit());
        document.addEventListener('fullscreenchange', () => this.fit());
        document.addEventListener('visibilitychange', () => this.restartWindow());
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
        this.restartWindow();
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
        if (time - last > GUARD_PAUSE_MS)
            this.restartWindow();
        if (this.settleUntil === null)
            this.settleUntil = time + GUARD_SETTLE_MS;
        if (time < this.settleUntil)
            return;
        this.intervals.push(time - last);
        this.windowMs += time - last;
        while (this.intervals.length > GUARD_FEWEST && this.windowMs - this.intervals[0] >= GUARD_WINDOW_MS)
            this.windowMs -= this.intervals.shift();
        if (this.windowMs >= GUARD_WINDOW_MS && this.intervals.length >= GUARD_FEWEST)
            this.judge(time);
    }

    // The frames since a change of size are judged afresh.
    restartWindow() {
        this.intervals = [];
        this.windowMs = 0;
        this.settleUntil = null;
        this.cleanSince = null;
    }

    // The window's frames, at the page's time now: the step to draw at.
    judge(now) {
        // The screen's interval: the tenth shortest of the window, where at least a tenth of
        // the frames come on time; the shortest such ever seen, and no longer than 60 a second's.
        const sorted = [...this.intervals].sort((a, b) => a - b);
        this.refresh = Math.min(this.refresh, sorted[Math.floor(sorted.length / 10)]);
        const late = this.refresh * GUARD_LATE;
        const lateCount = sorted.filter((interval) => interval >= late).length;
        const missed = lateCount / sorted.length;
        this.measured.set(this.step, {missed, at: now});
        if (missed > GUARD_FAST)
            this.cleanSince = null;
        else if (this.cleanSince === null)
            this.cleanSince = now;
        const known = (step) => {
            const measure = this.measured.get(step);
            return measure && now - measure.at < GUARD_MEMORY_MS ? measure.missed : null;
        };
        const below = known(this.step + 1);
        const above = known(this.step - 1);
        let step = this.step;
        if (missed > GUARD_SLOW && lateCount > 1) {
            // The step below is worth taking when it holds the frame rate, clearly misses
            // fewer, or is yet to be tried. Where it was tried and missed as many, the size is
            // not what makes it slow: it stays.
            const belowBetter = below === null || below <= GUARD_FAST || below < missed - GUARD_SAME;
            if (this.canStepDown() && belowBetter)
                step++;
        } else if (this.cleanSince !== null && now - this.cleanSince >= GUARD_CLEAN_MS && this.step > 0
                   && (above === null || above <= GUARD_SLOW)) {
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
