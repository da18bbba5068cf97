// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hframeloop.h"

#include <SDL.h>

int runFrames(const HFrameSteps& steps)
{
    Uint32 last = SDL_GetTicks();
    Uint32 now  = SDL_GetTicks();
    while (steps.takeEvents()) {
        // Spin until the clock moves, so no update ever gets 0 ms.
        while (now - last < 1)
            now = SDL_GetTicks();
        // While the window is iconified the time is dropped, not made up later.
        if (SDL_GetAppState() & SDL_APPACTIVE)
            steps.play(static_cast<int>(now - last));
        last = now;
    }
    return steps.end();
}
