// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed OpenGL state that every screen of the game, and every tool that draws as the game
// does, draws under.
#pragma once

constexpr double FIELD_OF_VIEW_DEGREES = 45.0;  // vertical, of every screen

// Viewport, projection and the fixed state for a drawable of width by height pixels; set again
// whenever the drawable changes its size.
void setupGl(int width, int height);
