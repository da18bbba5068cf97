// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hmainloop.h"

#include <SDL.h>

#include "app/happlication.h"
#include "app/hdisplay.h"

// True means only that no quit event was met: a screen that calls the application's quit just
// clears its running flag, and the events still waiting are taken as usual.
bool pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            // F1's press belongs to the toggle alone; its release still reaches the screen.
            if (event.key.keysym.sym == SDLK_F1)
                toggleFullScreen();
            else if (application)
                application->keyDown(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            if (application)
                application->keyUp(event.key.keysym.sym);
            break;
        case SDL_QUIT:
            return false;
        // Resizing needs no application, so unlike the key and expose cases it is handled even
        // while that is null.
        case SDL_VIDEORESIZE:
            resizeDisplay(event.resize.w, event.resize.h);
            break;
        case SDL_VIDEOEXPOSE:
            if (application)
                application->draw();
            break;
        default:
            break;
        }
    }
    return true;
}
