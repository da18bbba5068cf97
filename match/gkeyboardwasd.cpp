// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardwasd.h"

#include "match/gkeybinding.h"

static const GKeyBinding WASD_KEYS = {KEY_w, KEY_s, KEY_a, KEY_d, KEY_LCTRL};

void GKeyboardWasd::poll()
{
    if (body)
        pollKeys(body, WASD_KEYS);
}
