// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gcomputerpilot.h"

#include <cstdlib>

#include "sim/gbody.h"

void GComputerPilot::poll()
{
    if (!body)
        return;
    --countdown;
    // The position test only runs while the course lasts: a new pilot's first poll picks a
    // course before its ship has ever saved a previous position.
    if (countdown < 0 || equalXY(body->position, body->previousPosition)) {
        body->left = body->right = body->up = body->down = false;
        int horizontal = std::rand() % 3;  // 0 left, 1 right, 2 neither
        if (horizontal == 0)
            body->left = true;
        else if (horizontal == 1)
            body->right = true;
        int vertical = std::rand() % 3;    // 0 up, 1 down, 2 neither
        if (vertical == 0)
            body->up = true;
        else if (vertical == 1)
            body->down = true;
        countdown = std::rand() % PILOT_COURSE_SPREAD + PILOT_MIN_COURSE_POLLS;
    }
    body->fire = true;
}
