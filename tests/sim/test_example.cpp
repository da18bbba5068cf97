// SPDX-License-Identifier: GPL-3.0-or-later
// Start here. Everything that moves in a duel lives as this body does: a registry (the world)
// holds it, the timer wheel ticks it at its own period, and every tick blends its velocity
// toward what its control flags ask for, by its inertia, and moves it by that velocity.
// The match screen is such a world with two ships, their shots and the backdrop in it.
#include <gtest/gtest.h>

#include "sim/gbody.h"
#include "sim/gregistry.h"
#include "sim/gscheduler.h"

TEST(Example, ABodyHeldRightGathersSpeedTickByTick)
{
    GScheduler wheel;          // ticks each object at its own period
    GRegistry  world(&wheel);  // the live objects, and the collision pass after every move

    auto* body = new GBody(&world, nullptr);  // no model: nothing to draw
    body->setPeriod(10, 0, false);            // a tick every 10 ms
    body->inertia = 0.5f;                     // half-way to the target velocity per tick
    body->speed = 2.0f;                       // world units a tick, at full speed
    body->right = true;                       // as a controller sets it
    ASSERT_TRUE(world.addObject(body));       // the world owns it from here on

    wheel.advance(30);                         // 30 ms: three ticks
    EXPECT_FLOAT_EQ(body->velocity.x, 1.75f);  // 1, 1.5, 1.75: toward 2 by halves
    EXPECT_FLOAT_EQ(body->position.x, 4.25f);  // 1 + 1.5 + 1.75
    body->destroy();                           // out of the world, and deleted
}
