// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hscreen.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/hdesktop.h"

int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    if (!startVideo()) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    endWithTheDisplay();
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (depthBits > 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    Uint32 flags = SDL_OPENGL;
    int    openWidth = width;
    int    openHeight = height;
    if (fullScreen) {
        flags |= SDL_FULLSCREEN;
        fullScreenSize(openWidth, openHeight);
    }
    SDL_Surface* screen = SDL_SetVideoMode(openWidth, openHeight, bitsPerPixel, flags);
    // Full screen asked for where no window manager can give it (see switchFullScreen): a
    // window, as F1 would leave it.
    if (screen && fullScreen && !windowManagerDoesFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
        screen = SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL);
    }
    if (!screen) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    return 0;
}

// Where full screen changes the video mode, the mode is set again, in full screen at the
// desktop's size or in the window, with the same depth, which keeps the OpenGL context and its
// textures.
static bool setModeAgain(SDL_Surface* screen, int windowWidth, int windowHeight, bool& resized)
{
    int    width = windowWidth;
    int    height = windowHeight;
    Uint32 flags = SDL_OPENGL;
    if (!(screen->flags & SDL_FULLSCREEN)) {
        flags |= SDL_FULLSCREEN;
        fullScreenSize(width, height);
    }
    screen = SDL_SetVideoMode(width, height, screen->format->BitsPerPixel, flags);
    resized = screen != nullptr;
    return resized;
}

bool switchFullScreen(int windowWidth, int windowHeight, bool& resized)
{
    resized = false;
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return false;
    // Without a window manager to answer, SDL would take the window for as large as the
    // desktop while it stays as it was, and show a magnified corner of the picture in it.
    if (!(screen->flags & SDL_FULLSCREEN) && !windowManagerDoesFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN);
        return false;
    }
    if (fullScreenChangesTheMode())
        return setModeAgain(screen, windowWidth, windowHeight, resized);
    return SDL_WM_ToggleFullScreen(screen) == 1;
}
