// SPDX-License-Identifier: GPL-3.0-or-later
// The window and its OpenGL context, through SDL 1.2: how the game, its tools and its tests
// open one, and F1's switch between window and full screen.
#pragma once

constexpr const char* NO_FULL_SCREEN = "no window manager on this desktop makes windows full screen";

// Starts SDL on a display a player sees (see startVideo) and opens a double-buffered OpenGL
// drawable of width by height pixels, a window or full screen (a window where full screen is
// the window manager's to give and none gives it), with at least depthBits of depth when
// above 0. Prints the
// game's message and returns the exit status it calls for, 1 when SDL cannot start and 2
// when the video mode cannot be set; 0 once the drawable is open.
int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits = 0);

// Switches between full screen and a window: the window it had, at its size and in its place;
// after a start in full screen where full screen changes the video mode, a window of
// windowWidth by windowHeight pixels (three quarters of the desktop's for a 0). False when it
// does not switch (SDL_GetError says why). Sets resized when the drawable has changed its
// size, which the OpenGL set-up must then follow.
bool switchFullScreen(int windowWidth, int windowHeight, bool& resized);

// The window has been resized from outside, by its window manager (told to SDL as width by
// height): the drawable takes the window's new size, unless the window is full screen, where
// SDL scales the picture to the screen. True when the OpenGL set-up must follow the drawable.
bool followWindowSize(int width, int height);
