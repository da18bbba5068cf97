// SPDX-License-Identifier: GPL-3.0-or-later
// The game's events and the keys held, from the machine: the desktop's window system through
// SDL 1.2, or a browser's page. Keys are named by their symbols (platform/hkeys.h).
#pragma once

enum class HEventType {
    KEY_DOWN,  // key went down
    KEY_UP,    // key went up
    QUIT,      // the window was closed: the game ends
    RESIZE,    // the window was resized to width by height pixels
    EXPOSE,    // the window must be drawn again
    OTHER,     // nothing the game takes
};

struct HEvent {
    HEventType type   = HEventType::OTHER;
    int        key    = 0;  // KEY_DOWN, KEY_UP: the key's symbol
    int        width  = 0;  // RESIZE: pixels
    int        height = 0;
};

// Takes the next event that waits; false when none does.
bool nextEvent(HEvent& event);

// The keys held now: KEY_COUNT entries, by key symbol, non-zero while the key is down. The
// events taken so far are in it, and events that wait may already be.
const unsigned char* keysHeld();
