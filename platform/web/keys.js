// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the game in a page, from every source: the keyboard, touch controls (touch.js)
// and gamepads (pads.js). While a game runs the keyboard is the game's: every key goes to the
// game and the browser does nothing with it, but for reloading the page (F5, Ctrl+R), which
// always reloads, and the browser's own full screen and tools (F11, F12). While no game runs
// (before the start, after the end) the page's own buttons take the keys.
//
// A key the game sees is held while anything holds it: a key of the keyboard, another key that
// stands for it (Space holds Left Ctrl, so that the left player fires with W A S D and Space
// and never needs Ctrl, whose chords with W, N, T and Q the browser keeps for itself), a
// finger, a gamepad's button. Each holder is named by its source ("keyboard KeyW", "touch 3
// up", "pad 0 fire"). The game sees one press when the first holder presses and one release
// when the last lets go, so a pad at rest never lets go of a key held on the keyboard. Keys are
// named to the game as the browser names them: a key code and, for Ctrl, Shift and Alt, a side
// (KeyboardEvent.keyCode and .location).

'use strict';

const KEY_LOCATION_LEFT = 1;
const KEY_LOCATION_RIGHT = 2;
const KEY_F1 = 112;
const KEY_CTRL = 17;
const KEY_SPACE = 32;

class PageKeys {
    // deliver(keyCode, location, down) hands a key to the game; typed() tells that a key of
    // the keyboard went down while a game runs.
    constructor(deliver, typed) {
        this.deliver = deliver;
        this.typed = typed;
        this.running = false;
        this.holders = new Map();   // game key "code:location" -> Set of holders
        this.pressedAs = new Map(); // a holder -> the game key it holds
        const take = (event) => this.take(event);
        window.addEventListener('keydown', take, true);
        window.addEventListener('keyup', take, true);
        // A page that loses the keyboard hears no releases: whatever it held is let go.
        window.addEventListener('blur', () => this.releaseAll());
        document.addEventListener('visibilitychange', () => {
            if (document.hidden)
                this.releaseAll();
        });
        // The browser may ask the player whether to leave; a player who stays has let go of
        // the keys that asked (Ctrl+W) while the question stood.
        window.addEventListener('beforeunload', () => this.releaseAll());
    }

    // The game runs from start() to stop(); nothing is held at either.
    start() {
        this.running = true;
        this.holders.clear();
        this.pressedAs.clear();
    }

    stop() {
        this.running = false;
        this.holders.clear();
        this.pressedAs.clear();
    }

    press(holder, keyCode, location) {
        if (this.pressedAs.has(holder))
            return;
        const key = keyCode + ':' + location;
        this.pressedAs.set(holder, key);
        let holding = this.holders.get(key);
        if (!holding) {
            holding = new Set();
            this.holders.set(key, holding);
        }
        holding.add(holder);
        if (holding.size === 1)
            this.deliver(keyCode, location, true);
    }

    release(holder) {
        const key = this.pressedAs.get(holder);
        if (key === undefined)
            return;
        this.pressedAs.delete(holder);
        const holding = this.holders.get(key);
        holding.delete(holder);
        if (holding.size === 0) {
            this.holders.delete(key);
            const [keyCode, location] = key.split(':').map(Number);
            this.deliver(keyCode, location, false);
        }
    }

    // Every holder whose name begins with source; all of them without one.
    releaseAll(source = '') {
        for (const holder of [...this.pressedAs.keys()]) {
            if (holder.startsWith(source))
                this.release(holder);
        }
    }

    holds(holder) {
        return this.pressedAs.has(holder);
    }

    take(event) {
        if (!this.running || keptByTheBrowser(event))
            return;
        event.preventDefault();
        event.stopPropagation();
        const holder = 'keyboard ' + (event.code || event.keyCode);
        if (event.type === 'keyup') {
            this.release(holder);
        } else if (!event.repeat) {
            this.typed();
            // The game hears a held key once, as SDL reports a key on the desktop.
            if (event.keyCode === KEY_SPACE)
                this.press(holder, KEY_CTRL, KEY_LOCATION_LEFT);
            else
                this.press(holder, event.keyCode, event.location);
        }
    }
}

// Reloading the page, the browser's own full screen and its tools.
function keptByTheBrowser(event) {
    const reload = event.key === 'F5' || ((event.ctrlKey || event.metaKey) && event.code === 'KeyR');
    return reload || event.key === 'F11' || event.key === 'F12';
}
