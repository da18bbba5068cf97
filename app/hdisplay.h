// SPDX-License-Identifier: GPL-3.0-or-later
// The window, its OpenGL context and the fixed OpenGL state every screen draws under.
#pragma once

constexpr const char* WINDOW_CAPTION = "Valdrun";
constexpr double      FIELD_OF_VIEW_DEGREES = 45.0;  // vertical, of every screen

// The one way the game, its tools and its tests open an OpenGL context: starts SDL and opens
// a double-buffered OpenGL drawable of width by height pixels, a window or full screen (a
// window where no window manager gives full screen), with at least depthBits of depth when
// above 0. Prints the game's message and returns the exit status it calls for, 1 when SDL
// cannot start and 2 when the video mode cannot be set; 0 once the drawable is open.
int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits = 0);

// Seeds rand and opens the video mode from `settings` with openGlScreen, naming the window;
// ends the process with openGlScreen's status when that fails.
void initVideo();

// initVideo, then the OpenGL set-up for the surface that SDL actually opened: a width or
// height of 0 gives the desktop's size, and the projection must follow it.
void openDisplay();

// Viewport, projection and the fixed state for a drawable of width by height pixels.
void setupGl(int width, int height);

// F1: between window and full screen; a failure is reported and the run goes on.
void toggleFullScreen();
