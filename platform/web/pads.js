// SPDX-License-Identifier: GPL-3.0-or-later
// Gamepads, as the browser's Gamepad API gives them in its standard mapping, read once a frame
// with navigator.getGamepads() (the connection events are not relied on). The first pad is
// player 1's, holding W A S D and Left Ctrl, the second player 2's, holding the arrows and Right
// Ctrl, as the touch controls' players: o and p still change who flies what. A pad keeps its
// player while it stays connected, and one connected later takes the first player without a
// pad. The stick or the cross steers, the bottom face button fires, Start is Enter, the right
// face button Escape, the shoulder buttons o and p. Each pad holds its own keys ("pad N ..."):
// a pad that goes away lets go of them, and a pad at rest holds nothing, so it never lets go of
// a key another source holds.

'use strict';

const PAD_STICK = 0.5;  // a stick pushed further than this steers
const PAD_BUTTONS = {   // the standard mapping's buttons: what each holds
    0: 'fire', 1: [27, 0], 4: [79, 0], 5: [80, 0], 9: [13, 0],
    12: 'up', 13: 'down', 14: 'left', 15: 'right',
};

// What a pad holds now: holder name -> [key code, side], for the player's keys (TOUCH_PLAYERS).
function padHolds(pad, player) {
    const holds = new Map();
    const pressed = (index) => pad.buttons[index] && (pad.buttons[index].pressed || pad.buttons[index].value > 0.5);
    for (const [index, what] of Object.entries(PAD_BUTTONS)) {
        if (pressed(Number(index)))
            holds.set(String(index), typeof what === 'string' ? player[what] : what);
    }
    const [x = 0, y = 0] = pad.axes;
    if (y < -PAD_STICK)
        holds.set('stick up', player.up);
    if (y > PAD_STICK)
        holds.set('stick down', player.down);
    if (x < -PAD_STICK)
        holds.set('stick left', player.left);
    if (x > PAD_STICK)
        holds.set('stick right', player.right);
    return holds;
}

class PagePads {
    // keys: the page's keys; used(): a pad did something.
    constructor(keys, used) {
        this.keys = keys;
        this.used = used;
        this.players = new Map();  // pad index -> player (0 or 1)
    }

    // Once a frame while a game runs.
    poll() {
        const pads = navigator.getGamepads ? [...navigator.getGamepads()] : [];
        const present = new Set();
        for (const pad of pads) {
            if (!pad || !pad.connected)
                continue;
            if (!this.players.has(pad.index)) {
                const taken = new Set(this.players.values());
                const free = TOUCH_PLAYERS.findIndex((_, player) => !taken.has(player));
                if (free < 0)
                    continue;
                this.players.set(pad.index, free);
            }
            present.add(pad.index);
            this.hold(pad.index, padHolds(pad, TOUCH_PLAYERS[this.players.get(pad.index)]));
        }
        for (const index of [...this.players.keys()]) {
            if (!present.has(index)) {
                this.keys.releaseAll('pad ' + index + ' ');
                this.players.delete(index);
            }
        }
    }

    hold(index, holds) {
        const prefix = 'pad ' + index + ' ';
        for (const name of ['0', '1', '4', '5', '9', '12', '13', '14', '15',
            'stick up', 'stick down', 'stick left', 'stick right']) {
            const holder = prefix + name;
            if (holds.has(name) && !this.keys.holds(holder)) {
                this.keys.press(holder, ...holds.get(name));
                this.used();
            } else if (!holds.has(name)) {
                this.keys.release(holder);
            }
        }
    }
}
