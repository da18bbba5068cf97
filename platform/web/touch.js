// SPDX-License-Identifier: GPL-3.0-or-later
// Touch controls: two players on one touch screen. Each player has a steering pad and a fire
// button in their ship's colours, player 1's (the left ship's, with the menu's first choices)
// at the left holding W A S D and Left Ctrl, player 2's at the right holding the arrows and
// Right Ctrl; o and p still change who flies what, as on one keyboard.
//
// Each screen of the game has its own controls (data-screens names the screens a control
// shows on; one without shows on all): the menu its buttons, each ship's "change" (O and P),
// start (Enter), full screen (F1) and leave (Escape, once a second tap confirms it); the duel
// the pads and the fire buttons, and leave; the result a single "go on", a key of its own that
// only the result takes ("any key"), as is a tap on the picture. The page's mute (page.js)
// stands on every screen. The game tells the page the screen it shows (screenShown).
//
// No control ever covers the picture: the controls stand in bands beside the picture or below
// it, whichever leaves the picture larger. Where the window leaves room beside or below a
// whole 4:3 picture (a phone on its side, a tablet held upright) the bands take that room;
// where it does not (a 4:3 tablet) the picture gives up a band for them. The stage's padding
// is the bands, so the picture (screen.js) fills what is left. A phone held upright asks to
// be turned; a tablet plays either way.
//
// Many fingers at once: each finger holds its own keys (holders "touch ID ..."). A finger on a
// pad holds the direction it points to from the pad's middle, one of eight, or none near the
// middle; sliding to the next direction changes the keys it holds without lifting, and leaving
// the pad lets go of them. The controls show on a touch device while a game runs, hide when a
// key of the keyboard is pressed and come back at the next touch.

'use strict';

const TOUCH_PLAYERS = [
    // keys by direction, and the fire key, as [key code, side]
    {up: [87, 0], down: [83, 0], left: [65, 0], right: [68, 0], fire: [KEY_CTRL, KEY_LOCATION_LEFT]},
    {up: [38, 0], down: [40, 0], left: [37, 0], right: [39, 0], fire: [KEY_CTRL, KEY_LOCATION_RIGHT]},
];
const TOUCH_DEAD_ZONE = 0.2;    // of the pad's radius: a finger nearer the middle steers nowhere
const TOUCH_CONFIRM_MS = 3000;  // how long a confirming button waits for its second tap
const KEY_ANY = 0;              // a key the game names no other way: only "any key" takes it
// The bands' measures, CSS pixels: a pad and a fire button are at least LEAST across, on a
// screen whose shorter side is TABLET or more at least LEAST_TABLET; where the picture gives up
// a band for them, a pad is SHARE of the shorter side across, within those bounds.
const TOUCH_LEAST = 64;
const TOUCH_LEAST_TABLET = 88;
const TOUCH_TABLET = 600;
const TOUCH_SHARE = 0.15;
const TOUCH_MOST = 200;         // a pad's largest size
const TOUCH_FIRE = 0.65;        // a fire button's size, of its pad's
const TOUCH_GAP = 8;            // between the controls, and between them and the edges
const TOUCH_TALL = 0.4;         // of a band beside the picture: its pad's largest share of its height
const TOUCH_SIDE = 0.36;        // of a band below the picture: a pad and its fire button's largest share

// Where the controls stand in a stage of width by height CSS pixels: {below, band, pad, fire},
// the bands below the picture (or beside it), their thickness, and the pads' and fire
// buttons' sizes.
function touchLayout(width, height) {
    const shorter = Math.min(width, height);
    const least = shorter >= TOUCH_TABLET ? TOUCH_LEAST_TABLET : TOUCH_LEAST;
    const needed = least + 2 * TOUCH_GAP;
    // The room a whole 4:3 picture leaves: at each side, and below it.
    const beside = (width - Math.min(width, height * 4 / 3)) / 2;
    const under = height - Math.min(height, width * 3 / 4);
    let below = under > beside;
    let band = Math.max(beside, under);
    if (band < needed) {
        // The picture gives up a band: at the sides or below, where it stays larger.
        band = Math.min(TOUCH_MOST, Math.max(least, shorter * TOUCH_SHARE)) + 2 * TOUCH_GAP;
        below = (height - band) * 4 / 3 >= width - 2 * band;
    }
    const most = below ? (width * TOUCH_SIDE - 3 * TOUCH_GAP) / (1 + TOUCH_FIRE) : height * TOUCH_TALL;
    const pad = Math.max(least, Math.floor(Math.min(TOUCH_MOST, band - 2 * TOUCH_GAP, most)));
    const fire = Math.max(least, Math.floor(pad * TOUCH_FIRE));
    return {below, band: Math.ceil(band), pad, fire};
}

// The directions a finger at (dx, dy) from a pad's middle points to: up, down, left, right, or
// two of them on the diagonals (eight sectors of 45 degrees); none within the dead zone.
function padDirections(dx, dy, radius) {
    if (Math.hypot(dx, dy) < radius * TOUCH_DEAD_ZONE)
        return [];
    const sector = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));  // 0 right, 2 up, -2 down, 4 left
    return [['right'], ['up', 'right'], ['up'], ['up', 'left'], ['left'], ['down', 'left'], ['down'],
        ['down', 'right']][(sector + 8) % 8];
}

class PageTouch {
    // keys: the page's keys; stage: the element the picture fills; used(): a touch came;
    // relaid(): the bands changed, and with them the room left for the picture.
    constructor(keys, stage, used, relaid) {
        this.keys = keys;
        this.stage = stage;
        this.used = used;
        this.relaid = relaid;
        this.root = document.getElementById('touch');
        this.running = false;
        this.bands = '';                // the stage's padding as last set
        this.wanted = matchMedia('(any-pointer: coarse)').matches;  // a touch screen is there
        this.onPads = new Set();        // the fingers that went down on a pad and are still on it
        for (const pad of this.root.querySelectorAll('.pad'))
            this.follow(pad, (id, event) => this.steer(pad, id, event));
        for (const fire of this.root.querySelectorAll('.fire')) {
            const [keyCode, location] = TOUCH_PLAYERS[fire.dataset.player].fire;
            this.follow(fire, (id, event) => this.hold(fire, 'touch ' + id + ' fire', event, keyCode, location));
        }
        for (const button of this.root.querySelectorAll('.menu button[data-key]'))
            this.follow(button, (id, event) => this.menuButton(button, id, event));
        // A touch anywhere shows the controls again; one on the picture is a key for the result.
        window.addEventListener('pointerdown', (event) => {
            if (event.pointerType !== 'touch')
                return;
            this.wanted = true;
            this.used();
            this.show();
            if (this.running && event.target.id === 'canvas') {
                this.keys.press('touch tap', KEY_ANY, 0);
                this.keys.release('touch tap');
            }
        }, true);
        window.addEventListener('resize', () => this.place());
        document.addEventListener('fullscreenchange', () => this.place());
    }

    // A game starts in its menu.
    start() {
        this.running = true;
        this.screenShown('menu');
    }

    // The game shows another screen: its controls alone show, and those of the screen before
    // hold no key any more.
    screenShown(screen) {
        this.root.dataset.screen = screen;  // menu, duel or result
        for (const control of this.root.querySelectorAll('[data-screens]'))
            control.hidden = !control.dataset.screens.split(' ').includes(screen);
        this.keys.releaseAll('touch ');
        this.onPads.clear();
        for (const held of this.root.querySelectorAll('.held'))
            held.classList.remove('held');
        this.show();
    }

    stop() {
        this.running = false;
        this.show();
    }

    // Keys typed on a keyboard: the controls give way to it until the next touch.
    typed() {
        this.wanted = false;
        this.show();
    }

    show() {
        this.root.hidden = !(this.running && this.wanted);
        this.place();
    }

    // The bands the controls stand in, as the stage's padding, while they show; a phone held
    // upright asks to be turned.
    place() {
        const width = this.stage.clientWidth;
        const height = this.stage.clientHeight;
        let bands = '';
        if (!this.root.hidden) {
            const {below, band, pad, fire} = touchLayout(width, height);
            this.root.classList.toggle('below', below);
            this.root.style.setProperty('--band', band + 'px');
            this.root.style.setProperty('--pad', pad + 'px');
            this.root.style.setProperty('--fire', fire + 'px');
            this.root.style.setProperty('--gap', TOUCH_GAP + 'px');
            bands = below ? '0 0 ' + band + 'px' : '0 ' + band + 'px';
        }
        if (bands !== this.bands) {
            this.bands = bands;
            this.stage.style.padding = bands;
            this.relaid();
        }
        const phone = Math.min(width, height) < TOUCH_TABLET;
        document.getElementById('turn').hidden = this.root.hidden || !phone || height <= width;
    }

    // Calls handle(id, event) with each pointer event of a finger on the element: its going
    // down, moving, going up, and leaving the element. A browser keeps a finger's events on the
    // element it went down on; let go of, they follow the finger, which can then leave it.
    follow(element, handle) {
        for (const kind of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'pointerleave']) {
            element.addEventListener(kind, (event) => {
                event.preventDefault();
                if (event.type === 'pointerdown' && element.hasPointerCapture(event.pointerId))
                    element.releasePointerCapture(event.pointerId);
                handle(event.pointerId, event);
            });
        }
        element.addEventListener('contextmenu', (event) => event.preventDefault());
    }

    static ends(event) {
        return event.type === 'pointerup' || event.type === 'pointercancel' || event.type === 'pointerleave';
    }

    hold(element, holder, event, keyCode, location) {
        if (event.type === 'pointerdown')
            this.keys.press(holder, keyCode, location);
        else if (PageTouch.ends(event))
            this.keys.release(holder);
        element.classList.toggle('held', this.keys.holds(holder));
    }

    // The keys of the directions the finger points to now: those it no longer points to are
    // let go, new ones pressed.
    steer(pad, id, event) {
        const keysOf = TOUCH_PLAYERS[pad.dataset.player];
        const finger = pad.dataset.player + ' ' + id;
        if (event.type === 'pointerdown')
            this.onPads.add(finger);
        else if (PageTouch.ends(event))
            this.onPads.delete(finger);
        let pointing = [];
        if (this.onPads.has(finger)) {
            const box = pad.getBoundingClientRect();
            pointing = padDirections(event.clientX - box.left - box.width / 2,
                                     event.clientY - box.top - box.height / 2, box.width / 2);
        }
        for (const direction of ['up', 'down', 'left', 'right']) {
            const holder = 'touch ' + id + ' ' + direction;
            if (pointing.includes(direction))
                this.keys.press(holder, ...keysOf[direction]);
            else
                this.keys.release(holder);
        }
        pad.classList.toggle('held', [...this.onPads].some((held) => held.startsWith(pad.dataset.player + ' ')));
    }

    // A menu button is its key, held while the finger is on it; a button that confirms
    // (leave) holds it only at its second tap.
    menuButton(button, id, event) {
        const confirm = button.dataset.confirm;
        if (confirm && event.type === 'pointerdown' && !button.dataset.armed) {
            button.dataset.armed = button.textContent;
            button.textContent = confirm;
            button.setAttribute('aria-label', confirm);
            setTimeout(() => this.disarm(button), TOUCH_CONFIRM_MS);
            return;
        }
        if (confirm && event.type === 'pointerdown')
            this.disarm(button);
        this.hold(button, 'touch ' + id + ' ' + button.dataset.key, event, Number(button.dataset.key), 0);
    }

    disarm(button) {
        if (!button.dataset.armed)
            return;
        button.textContent = button.dataset.armed;
        button.setAttribute('aria-label', button.textContent);
        delete button.dataset.armed;
    }
}
