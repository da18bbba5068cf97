// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sdlwindow.h"

#include <SDL.h>

// Feeds and inspects SDL's state for tests: pushEvent translates an HEvent into SDL's form and
// queues it, and pushKey builds on that. holdKey writes SDL's key array and queues nothing, so a
// test that needs both a held key and its event must ask for both.
void pushEvent(const HEvent& event)
{
    SDL_Event sdl = {};
    switch (event.type) {
    case HEventType::KEY_DOWN:
    case HEventType::KEY_UP:
        sdl.type = event.type == HEventType::KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
        sdl.key.state = event.type == HEventType::KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.keysym.sym = static_cast<SDLKey>(event.key);
        break;
    case HEventType::QUIT:
        sdl.type = SDL_QUIT;
        break;
    case HEventType::RESIZE:
        sdl.type = SDL_VIDEORESIZE;
        sdl.resize.w = event.width;
        sdl.resize.h = event.height;
        break;
    case HEventType::EXPOSE:
        sdl.type = SDL_VIDEOEXPOSE;
        break;
    case HEventType::OTHER:
        sdl.type = SDL_USEREVENT;
        break;
    }
    SDL_PushEvent(&sdl);
}

void pushKey(bool down, int key)
{
    HEvent event;
    event.type = down ? HEventType::KEY_DOWN : HEventType::KEY_UP;
    event.key = key;
    pushEvent(event);
}

void drainEvents()
{
    SDL_Event drain;
    // Polling also gathers pending events from the video driver, so those are dropped too.
    while (SDL_PollEvent(&drain)) {
    }
}

void holdKey(int key, bool held)
{
    // SDL hands out its own array, not a copy, so the write is seen by later readers.
    SDL_GetKeyState(nullptr)[key] = held ? 1 : 0;
}

bool windowOpen()
{
    return SDL_GetVideoSurface() != nullptr;
}

std::string windowCaption()
{
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    return title ? title : "";
}

bool cursorShown()
{
    // SDL_QUERY reports the cursor's state without changing it.
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}
