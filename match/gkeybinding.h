// SPDX-License-Identifier: GPL-3.0-or-later
// The keys that steer one ship, read from the keys held on every tick of the ship.
#pragma once

#include "match/controltype.h"
#include "platform/hevents.h"
#include "sim/gbody.h"

// Writes all five control flags from the keys held now. Opposite keys held together set
// both flags; the body lets down win over up and right over left.
inline void pollKeys(GBody* body, const GKeyBinding& keys)
{
    const unsigned char* held = keysHeld();
    body->up    = held[keys.up] != 0;
    body->down  = held[keys.down] != 0;
    body->left  = held[keys.left] != 0;
    body->right = held[keys.right] != 0;
    body->fire  = held[keys.fire] != 0;
}
