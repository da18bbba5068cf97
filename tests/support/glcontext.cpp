// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/glcontext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/hdisplay.h"

void pinGlDrivers()
{
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    const char* drivers[] = {
        "libSDL2-2.0.so.0", "libglapi.so.0", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    for (const char* driver : drivers)
        dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

void ensureGlContext(int width, int height)
{
    if (SDL_GetVideoSurface())
        return;
    pinGlDrivers();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(openGlScreen(width, height, 0, false), 0) << SDL_GetError();
    setupGl(width, height);
}
