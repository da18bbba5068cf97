// SPDX-License-Identifier: GPL-3.0-or-later
// A frame the game plays from elsewhere than the window: a replay's or a network duel's. While
// one is playing, the game's events are its events and the keys held are its keys.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/hevents.h"
#include "platform/hkeys.h"

class HGivenFrame {
public:
    // The frame's next event; false when it has no more.
    bool take(HEvent& event);

    std::vector<HEvent> events;
    std::size_t         taken = 0;              // events handed to the game so far
    unsigned char       keys[KEY_COUNT] = {};   // non-zero while held, by key symbol

    // The frame the game plays now, in place of the window's; null while the window's play.
    static HGivenFrame* playing;
};
