// SPDX-License-Identifier: GPL-3.0-or-later
// A player's choice of control for one ship: what the menu offers, shows and keeps, and what
// the duel builds the ship's controller from (makeController in gengine.h). Every fact of a
// control type is written here once: its value, the menu's picture of it and the keys that
// steer it.
#pragma once

#include <iterator>

#include "platform/hplayerkeys.h"

using ControlType = int;

// The menu offers them in this order; the start choices and the duels depend on the values.
constexpr ControlType CONTROL_ARROWS   = 0;  // arrow keys, Right Ctrl fires
constexpr ControlType CONTROL_WASD     = 1;  // W A S D, Left Ctrl fires
constexpr ControlType CONTROL_COMPUTER = 2;  // the computer pilot
// Any other value leaves the ship without a controller.

// The menu's pictures, files of the folder the game plays in; app/hdatafiles.h lists them with
// every other file the game opens.
constexpr const char* ARROWS_PICTURE_FILE = "menu1.bmp";    // the arrow keys and Right Ctrl
constexpr const char* WASD_PICTURE_FILE = "menu2.bmp";      // W A S D and Left Ctrl
constexpr const char* COMPUTER_PICTURE_FILE = "menu3.bmp";  // the computer pilot

// The keys of the one shared keyboard that steer a ship, read while they are held: ARROW_KEYS
// and WASD_KEYS, the platform's (platform/hplayerkeys.h).
using GKeyBinding = HPlayerKeys;

struct ControlTypeFacts {
    const char*        pictureFile;  // the menu's picture of it
    const GKeyBinding* keys;         // the keys that steer it; null where no keys do
};

// Indexed by ControlType: the values run from 0 to CONTROL_TYPE_COUNT - 1.
constexpr ControlTypeFacts CONTROL_TYPES[] = {
    {ARROWS_PICTURE_FILE, &ARROW_KEYS},   // CONTROL_ARROWS
    {WASD_PICTURE_FILE, &WASD_KEYS},      // CONTROL_WASD
    {COMPUTER_PICTURE_FILE, nullptr},     // CONTROL_COMPUTER
};
constexpr int CONTROL_TYPE_COUNT = static_cast<int>(std::size(CONTROL_TYPES));

// Whether value is a control type, and so an index of CONTROL_TYPES.
constexpr bool isControlType(ControlType value)
{
    return value >= 0 && value < CONTROL_TYPE_COUNT;
}

// Whether keys steer a ship of this control type.
constexpr bool steeredByKeys(ControlType value)
{
    return isControlType(value) && CONTROL_TYPES[value].keys;
}

// What key stands for when one player flies a ship of this control type with either set of
// steering keys: the type's own key for the same move (W and the up arrow both push up, either
// Ctrl fires), -1 for a steering key where no keys steer the ship; any other key stays itself.
constexpr int keyForShip(ControlType type, int key)
{
    const GKeyBinding sets[] = {ARROW_KEYS, WASD_KEYS};
    for (const GKeyBinding& set : sets) {
        const HKey moves[] = {set.up, set.down, set.left, set.right, set.fire};
        for (int move = 0; move < 5; move++) {
            if (moves[move] != key)
                continue;
            if (!steeredByKeys(type))
                return -1;
            const GKeyBinding& own = *CONTROL_TYPES[type].keys;
            const HKey ownMoves[] = {own.up, own.down, own.left, own.right, own.fire};
            return ownMoves[move];
        }
    }
    return key;
}
