// SPDX-License-Identifier: GPL-3.0-or-later
// A scheduled object that belongs to a match: it can be killed during an update and is
// destroyed once the update's ticks are over.
#pragma once

#include "sim/gtimed.h"

class GRegistry;

constexpr unsigned FLAG_COLLIDE    = 1u;   // a candidate in other bodies' collision passes;
                                           // only bodies may carry it
constexpr unsigned FLAG_PROJECTILE = 16u;  // read by the projectile's own collide only

class GObject : public GTimed {
public:
    explicit GObject(GRegistry* world);

    // Marks the object dead and queues it for destruction after the current update; an object
    // without a world is destroyed at once. Safe any number of times, from any tick or collide.
    virtual void kill();
    // Takes the object out of its world and deletes it: it must not be used afterwards.
    virtual void destroy();
    // Renders the object in the current model-view matrix.
    virtual void draw();

    GRegistry* world;                 // not owned: the match screen, or null
    bool     dead           = false;  // set once, by kill
    unsigned collisionFlags = 0;      // FLAG_COLLIDE, FLAG_PROJECTILE
};
