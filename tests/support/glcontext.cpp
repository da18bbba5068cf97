#include "support/glcontext.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/hdisplay.h"

void ensureGlContext(int width, int height)
{
    if (SDL_GetVideoSurface())
        return;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    ASSERT_NE(SDL_SetVideoMode(width, height, 0, SDL_OPENGL), nullptr) << SDL_GetError();
    setupGl(width, height);
}
