// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/glcontext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "assets/hglstate.h"
#include "platform/hoffscreen.h"

// Opens an OpenGL context when SDL has no video surface yet: the driver libraries are pinned,
// SDL's video driver is chosen, then the surface is opened and set up.
void pinGlDrivers()
{
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    const std::string drivers[] = {
        "libSDL2-2.0.so.0", "libglapi.so.0", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
        std::string(VALDRUN_DRI_DIR) + "/swrast_dri.so",
    };
    // RTLD_NODELETE keeps a library mapped whatever is closed later, so the handles need not be
    // stored.
    for (const std::string& driver : drivers)
        EXPECT_NE(dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE), nullptr)
            << "the GL driver " << driver << " cannot be kept loaded: " << dlerror();
}

void ensureGlContext(int width, int height)
{
    // A later call keeps the open surface and ignores its own width and height.
    if (SDL_GetVideoSurface())
        return;
    pinGlDrivers();
    // The game's tests draw through SDL, with its events and video surface.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static HOffscreen memory;  // stays closed while SDL draws
    // On failure ASSERT_TRUE returns from this function, so setupGl runs only with an open
    // context.
    ASSERT_TRUE(openUnwatchedGl(memory, width, height, 0)) << SDL_GetError();
    setupGl(width, height);
}
