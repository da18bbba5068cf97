// SPDX-License-Identifier: GPL-3.0-or-later
// The frame loop: events, elapsed time and drawing for the application object.
#pragma once

// Drains SDL's event queue into the application. False as soon as the window is closed
// (events behind the quit stay unread).
bool pumpEvents();

// Runs frames until the window is closed or the application stops running.
void runMainLoop();
