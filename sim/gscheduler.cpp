// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gscheduler.h"

#include <new>

namespace {

// Remaining delays are signed 32-bit; one beyond that is a wait of some 24 days anyway.
int32_t clampToInt32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Wraps a bucket number past the end of the lap round to the start of the next one.
int wrapBucket(int64_t bucket)
{
    return static_cast<int>(bucket > LAST_BUCKET ? bucket - WHEEL_BUCKETS : bucket);
}

}  // namespace

GScheduler::GScheduler() = default;

GScheduler::~GScheduler()
{
    clear();
}

bool GScheduler::insert(GTimed* client)
{
    // A second node would leave the first one behind in its list, pointing at the client.
    if (!client || client->node)
        return false;
    int target = EVERY_FRAME_LIST;
    if (!client->everyFrame) {
        const int32_t firstDelay = client->delay;
        if (firstDelay >= OVERFLOW_DELAY) {
            // Counted from the next bucket to process, and the drain that brings the client
            // back adds one more millisecond: the first tick comes firstDelay + 2 ms on.
            client->delay = clampToInt32(int64_t(currentBucket) + firstDelay - WHEEL_BUCKETS);
            client->bucket = OVERFLOW_LIST;
            target = OVERFLOW_LIST;
        } else if (firstDelay < 0) {
            return false;
        } else {
            target = wrapBucket(int64_t(currentBucket) + firstDelay);
            client->delay = 0;
            client->bucket = target;
        }
    }
    GSchedNode* node = new (std::nothrow) GSchedNode;
    if (!node)
        return false;
    node->client = client;
    linkAtFront(&heads[target], node);
    client->node = node;
    return true;
}

bool GScheduler::remove(GTimed* client)
{
    if (!client || !client->node)
        return false;
    GSchedNode* node = client->node;
    // The walk must not come back to a node that is freed here: step it on now.
    if (iterating && node == cursor) {
        cursor = node->next;
        advanceCursor = false;
    }
    client->bucket = -1;
    client->scheduled = false;
    unlinkNode(node);
    delete node;
    client->node = nullptr;
    return true;
}

void GScheduler::advance(int ms)
{
    iterating = true;
    runEveryFrameClients(ms);
    // A negative ms processes nothing and leaves currentBucket where it was.
    int64_t remaining = ms;
    while (remaining > 0) {
        const int64_t lapStop = currentBucket + remaining;  // one past the last bucket wanted
        int lapEnd;
        if (lapStop > LAST_BUCKET + 1) {
            lapEnd = LAST_BUCKET;
            remaining = lapStop - (LAST_BUCKET + 1);
        } else {
            lapEnd = static_cast<int>(lapStop - 1);
            remaining = 0;
        }
        for (int bucketIndex = currentBucket; bucketIndex <= lapEnd; ++bucketIndex) {
            currentBucket = bucketIndex + 1;
            processBucket(bucketIndex);
        }
        if (lapEnd == LAST_BUCKET) {
            currentBucket = FIRST_BUCKET;
            drainOverflow();
        }
    }
    cursor = nullptr;
    iterating = false;
}

void GScheduler::clear()
{
    for (GSchedNode& head : heads) {
        GSchedNode* node = head.next;
        while (node) {
            GSchedNode* next = node->next;
            node->client->node = nullptr;
            delete node;
            node = next;
        }
        head.next = nullptr;
    }
    cursor = nullptr;
}

// Every-frame clients put in during this pass go to the front and wait for the next advance.
void GScheduler::runEveryFrameClients(int ms)
{
    cursor = heads[EVERY_FRAME_LIST].next;
    while (cursor) {
        GSchedNode* node = cursor;
        if (node->client->scheduled) {
            node->client->frame(ms);
            if (!advanceCursor) {
                advanceCursor = true;  // the client was removed: the cursor is on its successor
                continue;
            }
        }
        cursor = node->next;
    }
}

// Nothing is ever relinked into the bucket being walked (every interval and every new delay
// lands in another bucket or the overflow list), so each client here is visited once.
void GScheduler::processBucket(int bucketIndex)
{
    cursor = heads[bucketIndex].next;
    while (cursor) {
        GSchedNode* node = cursor;
        GTimed* client = node->client;
        if (!client->scheduled) {
            cursor = node->next;  // passed over; it stays here until the next lap
            continue;
        }
        if (!tickAtCursor(node))
            continue;

        int64_t interval = client->period;
        if (client->spread) {
            if (client->lengthen) {
                client->accumulator += client->step;
                const uint32_t threshold = 2u * client->denominator;
                if (client->accumulator >= threshold) {
                    client->accumulator -= threshold;
                    interval += 1;
                }
            } else if (!runExtraTicks(node)) {
                continue;
            }
        }

        int target;
        if (interval < WHEEL_BUCKETS) {
            target = wrapBucket(bucketIndex + interval);
            client->bucket = target;
        } else {
            // The drain after this lap's last bucket takes off the first thousand.
            client->delay = clampToInt32(bucketIndex + interval - (WHEEL_BUCKETS + 1));
            client->bucket = OVERFLOW_LIST;
            target = OVERFLOW_LIST;
        }
        cursor = node->next;
        unlinkNode(node);
        linkAtFront(&heads[target], node);
    }
}

// Calls the client under the cursor. False when the walk has to leave it: it was removed
// (its node is freed and the cursor already moved on; the client may be gone too) or it is
// no longer scheduled (it stays in this bucket).
bool GScheduler::tickAtCursor(GSchedNode* node)
{
    node->client->tick();
    if (!advanceCursor) {
        advanceCursor = true;
        return false;
    }
    if (!node->client->scheduled) {
        cursor = node->next;
        return false;
    }
    return true;
}

// The extra-tick rule: d ticks every n ms. Each millisecond charges 2n - 2d to the
// accumulator and every extra tick pays 2n back. False when the walk has to leave the client.
bool GScheduler::runExtraTicks(GSchedNode* node)
{
    GTimed* client = node->client;
    client->accumulator += 2u * client->numerator - 2u * client->denominator;
    while (static_cast<int32_t>(client->accumulator) < 0) {
        if (!tickAtCursor(node))
            return false;
        client->accumulator += 2u * client->numerator;
    }
    return true;
}

// Once per lap, after its last bucket. Calls no client code.
void GScheduler::drainOverflow()
{
    GSchedNode* node = heads[OVERFLOW_LIST].next;
    while (node) {
        GSchedNode* next = node->next;
        GTimed* client = node->client;
        if (client->scheduled) {
            if (client->delay >= WHEEL_BUCKETS) {
                client->delay -= WHEEL_BUCKETS;
            } else if (client->delay >= 0) {
                const int target = client->delay + 1;
                client->delay = 0;
                client->bucket = target;
                unlinkNode(node);
                linkAtFront(&heads[target], node);
            }
        }
        node = next;
    }
}
