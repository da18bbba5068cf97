// SPDX-License-Identifier: GPL-3.0-or-later
// The objects of a match: at most MAX_OBJECTS live ones and those killed during the current
// update, which are destroyed once the update's ticks are over, and the collision pass that
// every moving body asks for after its move. The match screen is a registry (its first base),
// so every object reaches all of this through its world.
#pragma once

#include "sim/gobject.h"

class GBody;
class GScheduler;

constexpr int MAX_OBJECTS = 30;  // live objects of a match, and kills queued in one update

class GRegistry {
public:
    // Empty; objects are scheduled on `wheel`, which must outlive every object added.
    explicit GRegistry(GScheduler* wheel);
    GRegistry(const GRegistry&) = delete;
    GRegistry& operator=(const GRegistry&) = delete;

    // Makes the object live and schedules it; false, with nothing changed, for a null object
    // or once MAX_OBJECTS are live.
    bool addObject(GObject* object);
    // Unschedules the object and takes it out of `live`, moving the last entry into its slot.
    void removeObject(GObject* object);
    // Queues a killed object for the purge at the end of the update.
    void queueDead(GObject* object);
    // Destroys every queued object, those queued during the purge too, and empties the queue.
    void purgeDead();
    // Bounces mover off every live candidate that overlaps it, when both consent.
    void collisionPass(GBody* mover);

    // Owns its objects, each deleted by its own destroy().
    GObject*    live[MAX_OBJECTS];      // entries 0..liveCount-1 live, the rest null
    int         liveCount;
    GObject*    deadList[MAX_OBJECTS];  // killed since the last purge, in the order of their
                                        // kill; each still in `live`
    int         deadCount;
    GScheduler* wheel;                  // not owned: ticks the live objects
    int         bounces = 0;            // bounces of the collision pass so far, which a body
                                        // compares across its move to hear its own
};
