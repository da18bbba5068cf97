// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop asks of a window of the game's: a display that a player sees, a window
// manager that makes windows full screen, an end when the display goes away. X11 and both of
// Debian's SDL 1.2 libraries, the classic one and sdl12-compat over SDL 2.
#pragma once

// SDL_Init for the timer and video, on a display a player sees: when SDL reaches none it does
// not fail but falls back to a driver that draws nowhere, and this fails instead ("no display
// could be reached", in SDL_GetError), unless SDL_VIDEODRIVER asked for that driver.
bool startVideo();

// From now on the loss of the display ends the process at once, with Xlib's message and
// status 1.
void endWithTheDisplay();

// Whether a window manager on this desktop makes windows full screen when asked.
bool windowManagerDoesFullScreen();

// The classic SDL 1.2 library makes full screen by changing the screen's video mode to the
// window's size, where sdl12-compat scales the picture to the screen. Where it does,
// fullScreenSize gives the desktop's own size, at which the game draws full screen instead;
// elsewhere it leaves the size as asked.
bool fullScreenChangesTheMode();
void fullScreenSize(int& width, int& height);
