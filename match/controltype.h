// SPDX-License-Identifier: GPL-3.0-or-later
// A player's choice of control for one ship: what the menu offers, shows and keeps, and what
// the duel builds the ship's controller from (makeController in gengine.h). Every fact of a
// control type is written here once: its value, the menu's picture of it and whether keys
// steer it.
#pragma once

#include <iterator>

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

struct ControlTypeFacts {
    const char* pictureFile;    // the menu's picture of it
    bool        steeredByKeys;  // keys of the one shared keyboard steer it
};

// Indexed by ControlType: the values run from 0 to CONTROL_TYPE_COUNT - 1.
constexpr ControlTypeFacts CONTROL_TYPES[] = {
    {ARROWS_PICTURE_FILE, true},     // CONTROL_ARROWS
    {WASD_PICTURE_FILE, true},       // CONTROL_WASD
    {COMPUTER_PICTURE_FILE, false},  // CONTROL_COMPUTER
};
constexpr int CONTROL_TYPE_COUNT = static_cast<int>(std::size(CONTROL_TYPES));

// Whether value is a control type, and so an index of CONTROL_TYPES.
constexpr bool isControlType(ControlType value)
{
    return value >= 0 && value < CONTROL_TYPE_COUNT;
}
