// The match screen: the world of one duel. For now it holds the registry of the match's
// objects with its collision pass, and the scheduler that ticks them.
#pragma once

#include "app/mscreen.h"
#include "sim/gscheduler.h"

class GBody;
class GObject;
class HApplication;

constexpr int MAX_OBJECTS = 30;  // live objects of a match, and kills queued in one update

class GEngine : public MScreen {
public:
    explicit GEngine(HApplication* app);
    // Destroys every live object, then unlinks what is left in the scheduler.
    ~GEngine() override;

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

    // The registry: owns its objects, each deleted by its own destroy().
    GObject* live[MAX_OBJECTS];      // entries 0..liveCount-1 live, the rest null
    int      liveCount;
    GObject* deadList[MAX_OBJECTS];  // killed since the last purge, in the order of their kill;
                                     // each still in `live`
    int      deadCount;

    GScheduler    scheduler;  // ticks the live objects
    HApplication* app;        // not owned: asked for screen switches
};
