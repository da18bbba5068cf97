// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardarrows.h"

#include "match/gkeybinding.h"

static const GKeyBinding ARROW_KEYS = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RCTRL};

void GKeyboardArrows::poll()
{
    if (body)
        pollKeys(body, ARROW_KEYS);
}
