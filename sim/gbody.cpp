// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gbody.h"

#include <GL/gl.h>
#include <cstdlib>

#include "assets/hmodel.h"
#include "sim/gcontroller.h"
#include "sim/gregistry.h"

namespace {

// Products and blends are worked out in double and stored back in single precision.
float blend(float current, float target, float inertia)
{
    // Inertia 1 reaches the target at once and 0 keeps the current value. From 0 toward 10 with
    // 0.25, the first call gives 2.5 and the second 4.375.
    const double keep = 1.0 - static_cast<double>(inertia);
    return static_cast<float>(keep * current + static_cast<double>(inertia) * target);
}

// Sums and differences are taken in double and truncated toward zero.
bool axisOverlaps(float moverCentre, float otherCentre, float moverHalf, float otherHalf)
{
    // Half extents 1.5 and 1.25 give a reach of 2: a distance of 1.9 counts as 1 and overlaps, 2.0
    // does not. A sum below 1 gives reach 0, which overlaps nothing, even at the same centre.
    const int reach = static_cast<int>(static_cast<double>(otherHalf) + moverHalf);
    const int distance = static_cast<int>(static_cast<double>(moverCentre) - otherCentre);
    return std::abs(distance) < std::abs(reach);
}

}  // namespace

GBody::GBody(GRegistry* world, HModel* model) : GObject(world), model(model)
{
}

GBody::~GBody()
{
    delete controller;
}

void GBody::tick()
{
    // Polled before the flags are read, so what the controller writes steers this same tick.
    if (controller)
        controller->poll();
    targetVelocity = HVector3{};
    previousPosition = position;
    // Later flags overwrite earlier ones: down wins over up, right over left.
    if (up)
        targetVelocity.y = speed;
    if (down)
        targetVelocity.y = -speed;
    if (left)
        targetVelocity.x = -speed;
    if (right)
        targetVelocity.x = speed;
    velocity.x = blend(velocity.x, targetVelocity.x, inertia);
    velocity.y = blend(velocity.y, targetVelocity.y, inertia);
    // No flag drives z, so its target is 0 and its speed only fades, by the inertia's share each
    // tick.
    velocity.z = static_cast<float>((1.0 - static_cast<double>(inertia)) * velocity.z);
    position = add(position, velocity);
    // The pass runs after the move, with previousPosition still holding where the tick began. A
    // body without a world moves but settles no collisions.
    if (world)
        world->collisionPass(this);
}

void GBody::draw()
{
    drawModelTurned(rotation.y);
}

void GBody::setController(GController* newController)
{
    // Handing over the controller already held would delete it and keep it.
    if (newController == controller)
        return;
    // Either pointer may be null: deleting null does nothing.
    delete controller;
    controller = newController;
}

bool GBody::collide(GBody* other)
{
    (void)other;
    // The base body refuses every bounce; a derived class overrides this to accept one.
    return false;
}

void GBody::placeModel(float yawDegrees) const
{
    // A vertex meets these calls in reverse: turned about z, then y, then x, and moved last.
    glTranslated(position.x, position.y, position.z);
    glRotated(rotation.x, 1.0, 0.0, 0.0);
    glRotated(yawDegrees, 0.0, 1.0, 0.0);
    glRotated(rotation.z, 0.0, 0.0, 1.0);
}

void GBody::drawModelTurned(float yawDegrees) const
{
    glPushMatrix();
    placeModel(yawDegrees);
    if (model)
        model->draw();
    glPopMatrix();
}

bool equalXY(HVector3 a, HVector3 b)
{
    return a.x == b.x && a.y == b.y;
}

bool boxesOverlap(const GBody& mover, const GBody& other)
{
    return axisOverlaps(mover.position.x, other.position.x, mover.halfExtents.x, other.halfExtents.x)
        && axisOverlaps(mover.position.y, other.position.y, mover.halfExtents.y, other.halfExtents.y)
        && axisOverlaps(mover.position.z, other.position.z, mover.halfExtents.z, other.halfExtents.z);
}

HVector3 exchangedVelocity(HVector3 velocity, float fromMass, float toMass)
{
    const auto axis = [&](float v) {
        // A speed of 3 from mass 2 to mass 4 becomes 1.5. toMass divides, so it must not be 0.
        return static_cast<float>(static_cast<double>(v) * fromMass / toMass);
    };
    return {axis(velocity.x), axis(velocity.y), axis(velocity.z)};
}
