// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardarrows.h"

#include "match/gkeybinding.h"

static const GKeyBinding ARROW_KEYS = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_RCTRL};

void GKeyboardArrows::poll()
{
    if (body)
        pollKeys(body, ARROW_KEYS);
}
