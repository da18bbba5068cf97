// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardwasd.h"

#include "match/gkeybinding.h"

// Each poll overwrites the flags from WASD_KEYS, so releasing a key clears its flag.
void GKeyboardWasd::poll()
{
    if (body)
        pollKeys(body, WASD_KEYS);
}
