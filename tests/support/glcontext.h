// SPDX-License-Identifier: GPL-3.0-or-later
// A real OpenGL context for tests that draw or load textures: SDL's offscreen driver (unless
// SDL_VIDEODRIVER names another), a 640 by 480 surface and the game's own OpenGL set-up,
// opened once per process.
#pragma once

void ensureGlContext(int width = 640, int height = 480);

// SDL unloads the GL driver at exit; keeping it mapped lets the leak checker name the
// driver's own one-time allocations, so that they can be told apart from the game's.
void pinGlDrivers();
