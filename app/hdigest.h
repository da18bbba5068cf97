// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state as one number, for two runs to compare frame after frame (a replay and its
// recording): the screen shown and what it keeps between frames. Values are taken bit for
// bit, so two runs agree only where they play exactly the same game.
#pragma once

#include <cstddef>
#include <cstdint>

class HApplication;

// FNV-1a, 64 bits, over the bytes of each value added in turn.
class HDigest {
public:
    void addBytes(const void* bytes, std::size_t count);
    template <typename T>
    void add(const T& value) { addBytes(&value, sizeof value); }

    uint64_t value = 0xcbf29ce484222325u;  // FNV's offset basis: nothing added yet
};

// The application's state: which screen it shows, the menu's choices, and on the duel the
// ships' positions, velocities, hit points and cooldowns, the computer pilots' countdowns, the
// number of live objects and the wheel's position; on the result, the outcome and its time.
uint64_t gameDigest(const HApplication* app);
