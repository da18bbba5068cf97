// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: opened from the settings, named, and switched to full screen and back.
#pragma once

constexpr const char* WINDOW_CAPTION = "Valdrun";

// Opens the video mode from `settings` (see openGlScreen), names the window and hides the
// mouse cursor; ends the process with openGlScreen's status when that fails.
void initVideo();

// initVideo, then the OpenGL set-up for the surface that SDL actually opened: a width or
// height of 0 gives the desktop's size, and the projection must follow it.
void openDisplay();

// F1: between window and full screen; a failure is reported and the run goes on.
void toggleFullScreen();

// The window manager has resized the window to width by height: the picture is drawn at the
// window's new size, whole and undistorted.
void resizeDisplay(int width, int height);
