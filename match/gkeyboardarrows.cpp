// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gkeyboardarrows.h"

#include "match/gkeybinding.h"

// Polled without a body, it does nothing; otherwise ARROW_KEYS sets its flags.
void GKeyboardArrows::poll()
{
    if (body)
        pollKeys(body, ARROW_KEYS);
}
