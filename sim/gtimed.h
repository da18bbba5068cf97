// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduling state that every object ticked by the match's timer wheel carries itself:
// its period and how fractions of it are spread, the list it sits in and its own list node,
// so that the wheel inserts and removes it in constant time and never searches.
#pragma once

#include <cstdint>

class GTimed;

// One client's place in a list of the scheduler. Created by insert, relinked on every tick,
// freed by remove, clear or the client's destructor.
struct GSchedNode {
    GTimed*     client = nullptr;  // not owned; null in a list head
    GSchedNode* prev   = nullptr;  // the list head for the first node of a list
    GSchedNode* next   = nullptr;  // null at the end of the list
};

// Links node at the front of the list that head starts.
void linkAtFront(GSchedNode* head, GSchedNode* node);
// Takes node out of its list; the head in front of every first node spares a special case.
void unlinkNode(GSchedNode* node);

// The largest numerator setPeriod accepts: periods are signed 32-bit milliseconds.
constexpr uint32_t MAX_NUMERATOR = INT32_MAX;

class GTimed {
public:
    GTimed() = default;
    GTimed(const GTimed&) = delete;
    GTimed& operator=(const GTimed&) = delete;

    // Unlinks and frees the node of a listed client without telling the scheduler, so a client
    // that an advance may be walking over must be taken out with GScheduler::remove first.
    virtual ~GTimed();
    virtual void frame(int ms);  // ms: the whole advance; every-frame clients only
    virtual void tick();         // once per interval

    // Sets how far apart the ticks come (see the forms in gtimed.cpp). Forms that could not
    // be run change nothing: a zero numerator, and numerators above MAX_NUMERATOR.
    void setPeriod(uint32_t numerator, uint32_t denominator, bool ratio);

    int32_t     delay       = 0;        // ms: first delay before insertion; ms left while in
                                        // the overflow list; 0 once in a wheel bucket
    bool        everyFrame  = false;    // sits in the every-frame list, gets frame() each advance
    bool        scheduled   = false;    // ticked only while set; set by the registry after
                                        // insertion, cleared by remove
    int32_t     period      = 1;        // ms between two ticks before spreading
    uint32_t    denominator = 1;
    uint32_t    numerator   = 1;
    bool        spread      = false;    // the accumulator adjusts the intervals
    bool        lengthen    = false;    // spreading lengthens intervals by 1 ms, else adds ticks
    uint32_t    accumulator = 0;        // read as signed 32-bit by the extra-tick rule
    uint32_t    step        = 0;        // added to the accumulator by the lengthening rule
    int32_t     bucket      = -1;       // 0 the overflow list, 1..1000 a wheel bucket, -1 removed

    // The client's place in the scheduler's lists, null when it is in none.
    const GSchedNode* listNode() const { return node; }

private:
    friend class GScheduler;  // the only one that links, moves and frees the node
    GSchedNode* node = nullptr;  // owned while listed
};
