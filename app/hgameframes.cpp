// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hgameframes.h"

#include "app/happlication.h"
#include "app/hdigest.h"
#include "app/heventdispatch.h"
#include "platform/hframeloop.h"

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

int runMainLoop(int (*end)())
{
    return runFrames({takeEvents, update, draw, digest, end});
}
