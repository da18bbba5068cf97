// SPDX-License-Identifier: GPL-3.0-or-later
// The event dispatch: the platform's events for the application object.
#pragma once

// Takes every event that waits into the application. False as soon as the window is closed
// (events behind the quit stay unread).
bool pumpEvents();
