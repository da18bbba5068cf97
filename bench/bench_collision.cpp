// SPDX-License-Identifier: GPL-3.0-or-later
// One collision pass with the registry full: a ship moving among the other ship, the
// backdrop and 27 projectiles, a few of them close enough to be asked.
#include <benchmark/benchmark.h>

#include "match/gprojectile.h"
#include "match/gship.h"
#include "sim/gbody.h"
#include "sim/gregistry.h"
#include "sim/gscheduler.h"

namespace {

constexpr int   SHOTS         = MAX_OBJECTS - 3;
constexpr float SHOT_SPACING  = 2.0f;    // world units between shots along x
constexpr float PLANE_Z       = -50.0f;

// A ship consents to every bounce; a shot refuses, as the game's bodies do.
class Answering : public GBody {
public:
    Answering(GRegistry* world, bool consents) : GBody(world, nullptr), consents(consents) {}
    bool collide(GBody* other) override
    {
        (void)other;
        return consents;
    }
    bool consents;
};

GBody* addBody(GRegistry& world, bool consents, unsigned flags, HVector3 position, HVector3 half)
{
    auto* body = new Answering(&world, consents);
    body->collisionFlags = flags;
    body->position = position;
    body->previousPosition = position;
    body->halfExtents = half;
    world.addObject(body);
    return body;
}

void BM_CollisionPassFullRegistry(benchmark::State& state)
{
    GScheduler wheel;
    GRegistry  world(&wheel);
    GBody* mover = addBody(world, true, FLAG_COLLIDE, {0, 0, PLANE_Z}, SHIP_HALF_EXTENTS);
    addBody(world, true, FLAG_COLLIDE, {3.0f, 0.5f, PLANE_Z}, SHIP_HALF_EXTENTS);
    world.addObject(new GObject(&world));  // the backdrop: no collision flag
    for (int i = 0; i < SHOTS; ++i) {
        const float x = (i - SHOTS / 2) * SHOT_SPACING;
        addBody(world, false, FLAG_COLLIDE | FLAG_PROJECTILE, {x, float(i % 3), PLANE_Z},
                PROJECTILE_HALF_EXTENTS);
    }
    for (auto _ : state) {
        world.collisionPass(mover);
        benchmark::DoNotOptimize(mover->velocity);
    }
    state.counters["live"] = world.liveCount;
    while (world.liveCount > 0)
        world.live[0]->destroy();
}
BENCHMARK(BM_CollisionPassFullRegistry);

}  // namespace
