// SPDX-License-Identifier: GPL-3.0-or-later
// The game's frames, run by the platform's frame loop (platform/hframeloop.h): each takes
// the platform's events into the application, then updates and draws it.
#pragma once

// Runs frames until the window is closed or the application stops running; then `end`
// tears the game down and gives the program's exit status (returned here on the desktop).
int runMainLoop(int (*end)());
