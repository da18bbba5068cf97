// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lockstep/hgivenframe.h"

HGivenFrame* HGivenFrame::playing = nullptr;

bool HGivenFrame::take(HEvent& event)
{
    // Events stay in the vector once taken; HLockstep::playFrame clears them and zeroes taken
    // together.
    if (taken >= events.size())
        return false;
    event = events[taken++];
    return true;
}
