// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardwasd.h"

#include "match/gkeybinding.h"

static const GKeyBinding WASD_KEYS = {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_LCTRL};

void GKeyboardWasd::poll()
{
    if (body)
        pollKeys(body, WASD_KEYS);
}
