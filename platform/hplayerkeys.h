// SPDX-License-Identifier: GPL-3.0-or-later
// The two players' keys on the one shared keyboard: the keys that steer a ship and fire. The
// duel reads them while they are held (match/controltype.h names them for the control types),
// and a platform makes other devices, such as gamepads, hold them.
#pragma once

#include "platform/hkeys.h"

struct HPlayerKeys {
    HKey up, down, left, right, fire;
};
constexpr HPlayerKeys ARROW_KEYS = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RCTRL};
constexpr HPlayerKeys WASD_KEYS  = {KEY_w, KEY_s, KEY_a, KEY_d, KEY_LCTRL};
