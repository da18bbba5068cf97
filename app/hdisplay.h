// The window, its OpenGL context and the fixed OpenGL state every screen draws under.
#pragma once

constexpr const char* WINDOW_CAPTION = "Valdrun";
constexpr double      FIELD_OF_VIEW_DEGREES = 45.0;  // vertical, of every screen

// Seeds rand, starts SDL and opens the video mode from `settings`; ends the process with
// status 1 (SDL) or 2 (video mode) when that fails.
void initVideo();

// initVideo, then the OpenGL set-up for the surface that SDL actually opened: a width or
// height of 0 gives the desktop's size, and the projection must follow it.
void openDisplay();

// Viewport, projection and the fixed state for a drawable of width by height pixels.
void setupGl(int width, int height);

// F1: between window and full screen; a failure is reported and the run goes on.
void toggleFullScreen();
