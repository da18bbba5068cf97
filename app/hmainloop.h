// SPDX-License-Identifier: GPL-3.0-or-later
// The event dispatch: SDL's events for the application object.
#pragma once

// Drains SDL's event queue into the application. False as soon as the window is closed
// (events behind the quit stay unread).
bool pumpEvents();
