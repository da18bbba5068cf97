// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hgameframes.h"

#include "app/happlication.h"
#include "app/heventdispatch.h"
#include "platform/hframeloop.h"

static bool takeEvents()
{
    return application && application->running && pumpEvents();
}

static void play(int elapsedMs)
{
    if (application) {
        application->update(elapsedMs);
        application->draw();
    }
}

int runMainLoop(int (*end)())
{
    return runFrames({takeEvents, play, end});
}
