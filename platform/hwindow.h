// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window and its OpenGL context: how the game, its tools and its tests open one,
// F1's switch between window and full screen, and what the game asks of the window while it
// runs. On the desktop a window through SDL 1.2 (platform/desktop/), in a browser the page's
// canvas (platform/web/).
#pragma once

constexpr const char* NO_FULL_SCREEN = "no window manager on this desktop makes windows full screen";

// Starts the platform on a display a player sees and opens a double-buffered OpenGL drawable
// of width by height pixels, a window or full screen (a window where full screen is the
// window manager's to give and none gives it), with at least depthBits of depth when above 0.
// Prints the game's message and returns the exit status it calls for, 1 when the platform
// cannot start and 2 when the drawable cannot be opened; 0 once it is open.
int openGlWindow(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits = 0);

// Switches between full screen and a window: the window it had, at its size and in its place;
// after a start in full screen where full screen changes the video mode, a window of
// windowWidth by windowHeight pixels (three quarters of the desktop's for a 0). False when it
// does not switch (lastError says why). Sets resized when the drawable has changed its size,
// which the OpenGL set-up must then follow.
bool switchFullScreen(int windowWidth, int windowHeight, bool& resized);

// The window has been resized from outside (told as width by height): the drawable takes the
// window's new size, unless the window is full screen and the platform scales the picture to
// the screen. True when the OpenGL set-up must follow the drawable.
bool followWindowSize(int width, int height);

// The drawable's size as it is now, in pixels.
void drawableSize(int& width, int& height);

// The window's name, as the desktop shows it.
void nameWindow(const char* caption);

// Whether the mouse pointer shows over the window.
void showCursor(bool shown);

// Shows the frame just drawn.
void presentFrame();

// Why the last thing that failed failed, as the game's messages quote it.
const char* lastError();

// Closes the window and whatever the platform opened with it; again does nothing.
void closeWindow();
