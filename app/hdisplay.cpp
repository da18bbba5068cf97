// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hdisplay.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/hsettings.h"
#include "assets/hglstate.h"
#include "platform/hscreen.h"

void initVideo()
{
    int failure = openGlScreen(settings.width, settings.height, settings.bitsPerPixel,
                               settings.fullScreen != 0);
    if (failure != 0)
        std::exit(failure);
    SDL_WM_SetCaption(WINDOW_CAPTION, nullptr);
    SDL_ShowCursor(0);
}

void openDisplay()
{
    initVideo();
    SDL_Surface* screen = SDL_GetVideoSurface();
    setupGl(screen->w, screen->h);
}

void resizeDisplay(int width, int height)
{
    if (followWindowSize(width, height)) {
        SDL_Surface* screen = SDL_GetVideoSurface();
        setupGl(screen->w, screen->h);
    }
}

void toggleFullScreen()
{
    bool resized = false;
    if (!switchFullScreen(settings.width, settings.height, resized)) {
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
        return;
    }
    if (resized) {
        SDL_Surface* screen = SDL_GetVideoSurface();
        setupGl(screen->w, screen->h);
    }
}
