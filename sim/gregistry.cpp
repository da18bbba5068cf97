// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gregistry.h"

#include "sim/gbody.h"
#include "sim/gscheduler.h"

GRegistry::GRegistry(GScheduler* wheel) : wheel(wheel)
{
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        live[i] = nullptr;
        deadList[i] = nullptr;
    }
    liveCount = 0;
    deadCount = 0;
}

bool GRegistry::addObject(GObject* object)
{
    if (liveCount >= MAX_OBJECTS || !object)
        return false;
    live[liveCount] = object;
    liveCount += 1;
    // An object the scheduler refuses stays live and drawn but is never ticked.
    wheel->insert(object);
    object->scheduled = true;
    return true;
}

void GRegistry::removeObject(GObject* object)
{
    wheel->remove(object);
    for (int i = 0; i < liveCount; ++i) {
        if (live[i] == object) {
            live[i] = live[liveCount - 1];
            live[liveCount - 1] = nullptr;
            liveCount -= 1;
            return;
        }
    }
}

void GRegistry::queueDead(GObject* object)
{
    // An update kills at most the MAX_OBJECTS live objects, each once. Past a full queue an
    // object is not queued: a live one then stays until the match screen's teardown.
    if (deadCount >= MAX_OBJECTS)
        return;
    deadList[deadCount] = object;
    deadCount += 1;
}

void GRegistry::purgeDead()
{
    // deadCount is read anew on every step: a destroy may queue more.
    for (int i = 0; i < deadCount; ++i) {
        if (deadList[i]) {
            deadList[i]->destroy();
            deadList[i] = nullptr;
        }
    }
    deadCount = 0;
}

void GRegistry::collisionPass(GBody* mover)
{
    // liveCount is read anew on every step, and a bounce does not end the pass: later
    // candidates are tested against the restored position.
    for (int i = 0; i < liveCount; ++i) {
        GObject* candidate = live[i];
        if (!(candidate->collisionFlags & FLAG_COLLIDE) || candidate == mover)
            continue;
        // Only bodies carry FLAG_COLLIDE.
        GBody* other = static_cast<GBody*>(candidate);
        if (!boxesOverlap(*mover, *other))
            continue;
        // The mover is asked first; a refusal spares the other the question.
        if (!mover->collide(other) || !other->collide(mover))
            continue;

        mover->position = mover->previousPosition;
        const HVector3 moverVelocity = mover->velocity;
        mover->velocity = exchangedVelocity(other->velocity, other->mass, mover->mass);
        other->velocity = exchangedVelocity(moverVelocity, mover->mass, other->mass);
        ++bounces;
    }
}
