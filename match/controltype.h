// SPDX-License-Identifier: GPL-3.0-or-later
// A player's choice of control for one ship, as the menu keeps it.
#pragma once

using ControlType = int;

constexpr ControlType CONTROL_ARROWS   = 0;  // arrow keys, Right Ctrl fires
constexpr ControlType CONTROL_WASD     = 1;  // W A S D, Left Ctrl fires
constexpr ControlType CONTROL_COMPUTER = 2;  // the computer pilot
// Any other value leaves the ship without a controller.
