// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: opened from the settings, named, and switched to full screen and back.
#pragma once

constexpr const char* WINDOW_CAPTION = "Valdrun";

// Opens the window from `settings` (see openGlWindow), names it and hides the mouse cursor,
// then sets OpenGL up for the drawable as it opened: a width or height of 0 gives the
// desktop's size, and the projection must follow it. Ends the process with openGlWindow's
// status when the window cannot be opened.
void openDisplay();

// F1: between window and full screen; a failure is reported and the run goes on.
void toggleFullScreen();

// The window manager has resized the window to width by height: the picture is drawn at the
// window's new size, whole and undistorted.
void resizeDisplay(int width, int height);
