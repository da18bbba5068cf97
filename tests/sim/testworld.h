// SPDX-License-Identifier: GPL-3.0-or-later
// A match's registry on a timer wheel of its own, as the match screen holds them, for tests of
// objects, bodies and the registry without a match around them. Whatever is still live when
// it goes is destroyed first, as the match screen's teardown does.
#pragma once

#include "sim/gregistry.h"
#include "sim/gscheduler.h"

struct TestWorld : GRegistry {
    TestWorld() : GRegistry(&scheduler) {}
    ~TestWorld()
    {
        while (liveCount > 0)
            live[0]->destroy();
        scheduler.clear();
    }

    GScheduler scheduler;  // constructed after the registry, which only keeps its address
};
