// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop asks of a window of the game's: a display that a player sees, a window
// manager that makes windows full screen, an end when the display goes away. X11 and both of
// Debian's SDL 1.2 libraries, the classic one and sdl12-compat over SDL 2.
#pragma once

// SDL_Init for the timer and video, on a display a player sees: unless SDL_VIDEODRIVER names
// drivers, SDL may choose only among those that show a picture, and where it reaches none this
// fails with "no display could be reached" in SDL_GetError.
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

// The size of SDL's window as the window manager has made it; false where that is not known
// (no window on X).
bool windowSize(int& width, int& height);

// Whether the window manager has made SDL's window full screen.
bool windowIsFullScreen();

// Asks the window manager to make SDL's window full screen, or to give back the window of
// windowWidth by windowHeight pixels, which asks not to be resized. False where the window is
// not on X; whether a window manager answers is windowManagerDoesFullScreen's question.
bool askFullScreen(bool full, int windowWidth, int windowHeight);

// Where full screen changes the video mode, the window manager sees the window take the
// screen's size and moves it where that fits, even partly off the screen. keepWindowPlace keeps
// the window's place on the screen before full screen, and giveBackWindowPlace puts the window,
// now of width by height pixels, back there after, as a window manager does with a window it
// has made full screen itself. After a start in full screen, with no place kept, the window
// goes to the middle of the screen, where window managers place a new window.
void keepWindowPlace();
void giveBackWindowPlace(int width, int height);
