// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hgameframes.h"

#include "app/happlication.h"
#include "app/hdigest.h"
#include "app/heventdispatch.h"
#include "platform/hframeloop.h"
#include "match/gengine.h"
#include "screens/mmenu.h"

static bool takeEvents()
{
    return application && application->running && pumpEvents();
}

static void update(int elapsedMs)
{
    if (application)
        application->update(elapsedMs);
}

static void draw()
{
    if (application)
        application->draw();
}

static uint64_t digest()
{
    return gameDigest(application);
}

static bool menuShown()
{
    return application && dynamic_cast<const MMenu*>(application->current);
}

static bool duelShown()
{
    return application && dynamic_cast<const GEngine*>(application->current);
}

// Whichever steering keys a player presses steer their own ship as its control type has it,
// and in the menu each changes only their own ship's choice: o the left one's, p the right's.
static int playerKey(int side, int key)
{
    const bool left = side == 0;
    if (menuShown() && key == (left ? KEY_p : KEY_o))
        return -1;
    return keyForShip(left ? leftChoice : rightChoice, key);
}

int runMainLoop(int (*end)())
{
    return runFrames({takeEvents, update, draw, digest, end, playerKey, menuShown, duelShown});
}
