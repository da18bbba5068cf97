// SPDX-License-Identifier: GPL-3.0-or-later
// The timer wheel that ticks every object of a match at its own period.
//
// A lap of the wheel is a thousand one-millisecond buckets; processing bucket P means that
// millisecond P of the lap has passed. A client due in fewer than a thousand milliseconds sits
// in the bucket of its millisecond; one due later waits in the overflow list with the
// milliseconds it has left, and the list is drained into the buckets once per lap, when the
// wheel wraps. A third kind of list holds the clients that want a call on every advance.
//
// Every client carries its own list node and the list heads live inside the scheduler, so
// insertion and removal are constant time; a node is allocated once per insertion and only
// relinked on every later tick, so an advance allocates nothing. Insertion is always at the
// front: within a bucket the clients run in the reverse order of their arrival.
//
// Clients may insert and remove clients, themselves included, from inside frame() and tick().
// The walk over a list keeps its position in `cursor`; a removal of the node under the cursor
// moves the cursor on itself and tells the walk so through `advanceCursor`, because the
// removed client may be deleted straight away and its node is freed.
#pragma once

#include "sim/gtimed.h"

constexpr int WHEEL_BUCKETS    = 1000;               // one-millisecond buckets in a lap
constexpr int OVERFLOW_LIST    = 0;                  // clients due a lap or more ahead
constexpr int FIRST_BUCKET     = OVERFLOW_LIST + 1;
constexpr int LAST_BUCKET      = WHEEL_BUCKETS;
constexpr int EVERY_FRAME_LIST = LAST_BUCKET + 1;    // clients called on every advance
constexpr int LIST_COUNT       = EVERY_FRAME_LIST + 1;
constexpr int OVERFLOW_DELAY   = WHEEL_BUCKETS - 1;  // first delays from here on overflow

class GScheduler {
public:
    GScheduler();
    GScheduler(const GScheduler&) = delete;
    GScheduler& operator=(const GScheduler&) = delete;
    // Frees the nodes still listed, as clear() does.
    ~GScheduler();

    // Puts the client into the list its everyFrame flag and delay select. False for a null
    // client, one already in a list, a negative delay, or no memory for the node. Does not
    // set `scheduled`: the caller does.
    bool insert(GTimed* client);
    // Takes the client out of its list and clears `scheduled`. False for a null client and
    // for one in no list. Safe from inside any frame() or tick(), the client's own included.
    bool remove(GTimed* client);
    // Calls the every-frame clients with ms, then processes ms buckets, lap after lap.
    // Never called from inside a client.
    void advance(int ms);
    // Frees every node and unlinks every client; buckets and scheduled flags stay as they were.
    void clear();

    // Whether an advance is under way: clients that look at the wheel from inside a call see it.
    bool isIterating() const { return iterating; }

    int32_t currentBucket = FIRST_BUCKET;  // next bucket to process, 1..1000 between advances;
                                           // P + 1 while bucket P is processed; read only

private:
    // The walk state belongs to the wheel alone: a change from outside would lose or repeat
    // clients in the middle of a walk.
    GSchedNode  heads[LIST_COUNT];        // list heads: client and prev null, next the first node
    GSchedNode* cursor        = nullptr;  // the node being visited by a walk
    bool        advanceCursor = true;     // cleared when a removal has moved the cursor already
    bool        iterating     = false;    // set only for the duration of advance()

    void runEveryFrameClients(int ms);
    void processBucket(int bucketIndex);
    void drainOverflow();
    bool tickAtCursor(GSchedNode* node);
    bool runExtraTicks(GSchedNode* node);
};
