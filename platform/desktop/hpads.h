// SPDX-License-Identifier: GPL-3.0-or-later
// Gamepads on the desktop, through SDL 1.2's joystick API with either library. The first pad
// flies the left ship and the second the right one, each holding its player's keys
// (platform/hplayerkeys.h): the first stick pushed past its dead zone, the first hat or the
// cross steers, the bottom face button fires, Start holds Enter, the right face button Escape,
// the left and right shoulders o and p. The game never sees a pad, only the keys it holds, as
// events and keys held (platform/hevents.h): a recording keeps them and a replay plays them.
//
// The buttons are numbered one of two ways. sdl12-compat, asked by
// SDL12COMPAT_USE_GAME_CONTROLLERS before SDL_Init (askStandardLayout sets it unless the
// player has), gives every pad SDL 2's standard layout, and sends no events for it: its pads
// are read once a frame. Otherwise (the classic library, or sdl12-compat told 0) the pads'
// own numbers are taken, in the layout most pads share (0 bottom, 1 right, 4 and 5 the
// shoulders, 7 Start), from their events.
//
// Neither library tells of a pad plugged in later, so pads are found at the start and again
// each time the menu is shown. A pad that goes lets go of its keys: under sdl12-compat at once,
// under the classic library, which says nothing, when the menu is shown again. A key is down
// while anything holds it, the keyboard or a pad: the game sees it go down when the first
// holder presses it and up when the last lets go. With no pad nothing changes.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <deque>

#include "platform/hevents.h"
#include "platform/hkeys.h"
#include "platform/hplayerkeys.h"

// What a pad does now, as far as the game takes it.
struct HPadState {
    uint32_t buttons = 0;  // bit N: button N is down
    int      x       = 0;  // the first stick, -32768 (left) to 32767
    int      y       = 0;  //   and -32768 (up) to 32767
    int      hat     = 0;  // the first hat's SDL_HAT_* bits
};

enum class HPadLayout {
    STANDARD,  // SDL 2's game controllers through sdl12-compat: read once a frame
    COMMON,    // the pads' own numbers, the layout most share: from their events
};

using HKeySet = std::bitset<KEY_COUNT>;

// The keys that a pad in this state holds for the player of these keys.
HKeySet padKeys(const HPadState& state, HPadLayout layout, const HPlayerKeys& player);

class HPads {
public:
    static constexpr int PADS = 2;  // the first flies the left ship, the second the right one

    // The pads of this run; none until find.
    static HPads& ofThisRun();

    // Before SDL_Init: sdl12-compat is asked for the standard layout, unless the player has
    // said otherwise in SDL12COMPAT_USE_GAME_CONTROLLERS.
    static void askStandardLayout();

    // Starts SDL's joystick subsystem again and opens the first PADS pads, each of which
    // then holds what it holds now: the keys of a pad gone are let go. Quietly none where
    // there are none or the subsystem fails.
    void find();

    // Takes a joystick event of SDL's (true), its pad's keys pressed and let go as it changes
    // them; false for any other event.
    bool take(const SDL_Event& sdl);

    // Reads the pads of the standard layout, which send no events; once a frame. True when
    // their keys changed.
    bool poll();

    // The next key a pad has pressed or let go that the game has not yet taken.
    bool nextKey(HEvent& event);

    // Whether a key event of the keyboard is for a key that a pad holds: it stays down for
    // the game, so the event is not the game's.
    bool holds(const HEvent& keyboard) const;

    // The keys held: the keyboard's (SDL's, KEY_COUNT entries) and the pads'.
    const unsigned char* withKeyboard(const unsigned char* keyboard);

    HPadLayout layout = HPadLayout::COMMON;

private:
    HPads() = default;
    void change(int pad, const HPadState& state);
    void press(int key);
    void release(int key);

    SDL_Joystick*     sticks[PADS] = {};
    HPadState         states[PADS];
    HKeySet           held[PADS];                 // the keys each pad holds
    int               holders[KEY_COUNT] = {};    // how many pads hold each key
    int               keysHeldByPads = 0;         // the pads' presses in all
    bool              started = false;            // SDL's joystick subsystem runs
    std::deque<HEvent> pending;                   // pressed and let go, not yet taken
    unsigned char     merged[KEY_COUNT] = {};     // withKeyboard's answer
};
