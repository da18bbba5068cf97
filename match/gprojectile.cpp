// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gprojectile.h"

#include <cstdlib>

#include "match/gship.h"

GProjectile::GProjectile(GRegistry* world, HModel* model, GShip* owner)
    : GBody(world, model), owner(owner)
{
    collisionFlags = FLAG_COLLIDE | FLAG_PROJECTILE;
    delay = PROJECTILE_PERIOD_MS;
    setPeriod(PROJECTILE_PERIOD_MS, 0, false);
    inertia = PROJECTILE_INERTIA;
    speed = PROJECTILE_SPEED;
    halfExtents = PROJECTILE_HALF_EXTENTS;
}

void GProjectile::tick()
{
    GBody::tick();
    bool outside = std::abs(static_cast<int>(position.x)) > PROJECTILE_MAX_X;
    // The spin comes first: a shot without a world is deleted by its kill.
    rotation.y += PROJECTILE_SPIN_DEGREES;
    if (outside)
        kill();
}

bool GProjectile::collide(GBody* other)
{
    if (other->collisionFlags & FLAG_PROJECTILE)
        return false;
    if (other == owner)
        return false;
    // A shot that has already hit waits for the end of the update; on a slow frame it may
    // still overlap the ship for a few more ticks, and it must not hit it again.
    if (dead)
        return false;
    if (auto* ship = dynamic_cast<GShip*>(other))
        ship->damage(PROJECTILE_DAMAGE);
    kill();
    return false;
}
