// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's window as SDL 1.2 keeps it, for the tests of the game's window, events and
// keys: events put into SDL's queue, where the platform's nextEvent takes them; keys held in
// SDL's array, which the platform's keysHeld gives; the window's caption and cursor. The
// game's own code reaches SDL only through the platform (platform/hwindow.h, hevents.h).
#pragma once

#include <string>

#include "platform/hevents.h"

void pushEvent(const HEvent& event);
void pushKey(bool down, int key);
void drainEvents();

// Holds the key down, or lets it go, as if it had been pressed on the keyboard.
void holdKey(int key, bool held);

bool        windowOpen();
std::string windowCaption();
bool        cursorShown();
