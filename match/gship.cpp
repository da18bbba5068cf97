// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gship.h"

#include "match/gduelreport.h"
#include "match/gprojectile.h"
#include "sim/gregistry.h"

GShip::GShip(GRegistry* world, HModel* model, HModel* projectileModel)
    : GBody(world, model), projectileModel(projectileModel)
{
    collisionFlags = FLAG_COLLIDE;
    delay = SHIP_PERIOD_MS;
    setPeriod(SHIP_PERIOD_MS, 0, false);
    inertia = SHIP_INERTIA;
    speed = SHIP_SPEED;
    halfExtents = SHIP_HALF_EXTENTS;
}

void GShip::tick()
{
    const int bouncesBefore = world ? world->bounces : 0;
    GBody::tick();
    if (report && world && world->bounces != bouncesBefore)
        report->bounced();

    // Both steps are taken against the value as it stands, so a facing off the 10-degree
    // grid stops the model one step below it.
    float facing = rotation.y;
    if (displayedYaw < facing)
        displayedYaw += YAW_STEP_DEGREES;
    if (displayedYaw > facing)
        displayedYaw -= YAW_STEP_DEGREES;

    // The position alone is held in; the velocity keeps pushing against the edge.
    if (position.x > PLAY_AREA_HALF_WIDTH)
        position.x = PLAY_AREA_HALF_WIDTH;
    if (position.x < -PLAY_AREA_HALF_WIDTH)
        position.x = -PLAY_AREA_HALF_WIDTH;
    if (position.y > PLAY_AREA_HALF_HEIGHT)
        position.y = PLAY_AREA_HALF_HEIGHT;
    if (position.y < -PLAY_AREA_HALF_HEIGHT)
        position.y = -PLAY_AREA_HALF_HEIGHT;

    if (fire && cooldown == 0 && hitPoints > 0) {
        auto* shot = new GProjectile(world, projectileModel, this);
        if (rotation.y == FACING_LEFT)
            shot->left = true;
        else
            shot->right = true;
        shot->position = position;
        shot->velocity = velocity;
        shot->rotation = rotation;
        // A full registry turns the shot away; it never joined the match, so it goes here.
        if (!world || !world->addObject(shot))
            delete shot;
        else if (report)
            report->fired(this);
        cooldown = FIRE_COOLDOWN_TICKS;
    }
    if (cooldown != 0)
        --cooldown;
}

// The model shows the turning yaw; the facing itself switches at once.
void GShip::draw()
{
    drawModelTurned(displayedYaw);
}

bool GShip::collide(GBody* other)
{
    (void)other;
    return true;
}

void GShip::damage(int amount)
{
    const int before = hitPoints;
    hitPoints -= amount;
    if (report)
        report->hit(this, before);
}
