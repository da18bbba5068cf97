// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gobject.h"

#include "sim/gregistry.h"

// Carries an object from its kill to its deletion: kill marks it and hands it to its world's
// queue, whose purge later calls destroy.
GObject::GObject(GRegistry* world) : world(world)
{
}

void GObject::kill()
{
    if (dead)
        return;
    // Set before queueing, so a repeated kill returns early and the object cannot be queued, and
    // later deleted, twice.
    dead = true;
    if (!world)
        destroy();
    else
        world->queueDead(this);
}

void GObject::destroy()
{
    if (world)
        world->removeObject(this);
    delete this;
}

void GObject::draw()
{
}
