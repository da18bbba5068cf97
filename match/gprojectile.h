// SPDX-License-Identifier: GPL-3.0-or-later
// A shot: flies sideways, spins, hurts the other ship on contact and is gone once it passes
// the side edges of the play area.
#pragma once

#include "sim/gbody.h"

class GShip;
class HModel;

constexpr int   PROJECTILE_PERIOD_MS  = 15;    // the wheel adds one: a tick every 16 ms
constexpr int   PROJECTILE_DAMAGE     = 5;
constexpr int   PROJECTILE_MAX_X      = 30;    // beyond this, on the truncated x, it is gone
constexpr float PROJECTILE_SPIN_DEGREES = 20.0f;
constexpr float    PROJECTILE_INERTIA      = 0.1f;
constexpr float    PROJECTILE_SPEED        = 1.0f;   // world units per tick
constexpr HVector3 PROJECTILE_HALF_EXTENTS = {1.0f, 1.0f, 5.0f};

class GProjectile : public GBody {
public:
    GProjectile(GRegistry* world, HModel* model, GShip* owner);
    void tick() override;
    // Always refuses: shots never bounce. A live shot that meets the other ship hurts it.
    bool collide(GBody* other) override;

    GShip* owner;  // not owned: the ship that fired it, which it never hurts
};
