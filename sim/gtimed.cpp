// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gtimed.h"

void linkAtFront(GSchedNode* head, GSchedNode* node)
{
    node->prev = head;
    node->next = head->next;
    if (head->next)
        head->next->prev = node;
    head->next = node;
}

void unlinkNode(GSchedNode* node)
{
    node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
}

GTimed::~GTimed()
{
    if (node) {
        unlinkNode(node);
        delete node;
        node = nullptr;
    }
}

void GTimed::frame(int ms)
{
    (void)ms;
}

void GTimed::tick()
{
}

// The forms, with n the numerator and d the denominator:
//   (n, d, false)        every n + 1 ms with d = 0, the form the game uses; with d above 0
//                        the lengthening rule compares against 2d and adds `step`, which only
//                        the form (n, 2 <= d < n, true) sets (0 on a client never given it)
//   (n, 0 or 1, true)    every n ms
//   (n, d >= n, true)    d ticks every n ms: extra ticks within a millisecond
//   (n, 2 <= d < n, true) one tick every n/d ms: the fraction lengthens some intervals by 1 ms
void GTimed::setPeriod(uint32_t n, uint32_t d, bool ratio)
{
    // A zero numerator would select the extra-tick rule with nothing to pay the extra ticks
    // back, which never ends; above MAX_NUMERATOR the period would turn negative.
    if (n == 0 || n > MAX_NUMERATOR)
        return;
    if (!ratio) {
        spread = true;
        accumulator = 0;
        numerator = n;
        denominator = d;
        lengthen = true;
        period = static_cast<int32_t>(n);
        return;
    }
    if (d < 2) {
        period = static_cast<int32_t>(n);
        numerator = n;
        denominator = 1;
        spread = false;
        return;
    }
    numerator = n;
    denominator = d;
    spread = true;
    if (d >= n) {
        accumulator = n;
        lengthen = false;
        period = 1;
    } else {
        // For d = 65536 this quotient and remainder are n >> 16 and n & 0xFFFF.
        lengthen = true;
        period = static_cast<int32_t>(n / d);
        accumulator = n % d;
        step = 2 * (n % d);
    }
}
