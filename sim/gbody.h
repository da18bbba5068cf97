// SPDX-License-Identifier: GPL-3.0-or-later
// A world object that moves: five control flags become a target velocity, the velocity blends
// toward it with inertia on every tick, and the world settles collisions after each move.
#pragma once

#include "assets/hvector.h"
#include "sim/gobject.h"

class GController;
class HModel;

class GBody : public GObject {
public:
    GBody(GRegistry* world, HModel* model);
    // Deletes the controller; the model belongs to the match screen and is left alone.
    ~GBody() override;

    // Polls the controller, blends the velocity toward what the flags ask for, moves, and has
    // the world settle collisions. The step per tick is fixed: the period sets the pace.
    void tick() override;
    void draw() override;
    // Deletes the current controller and keeps the new one; null leaves the body without.
    virtual void setController(GController* newController);
    // Whether this body accepts a bounce with other; asked by the world's collision pass.
    virtual bool collide(GBody* other);

    // Multiplies the current matrix by the body's placement: its position, then its turns
    // about x, about y by yawDegrees (the facing, or what a ship shows of it), and about z.
    void placeModel(float yawDegrees) const;
    // Draws the model so placed, leaving the current matrix as it was.
    void drawModelTurned(float yawDegrees) const;

    GController* controller = nullptr;  // owned; replaced by setController, deleted with the body
    HModel*      model;                 // not owned: the match screen owns its models; may be null
    bool         up    = false;         // control flags, written by the controller or the owner;
    bool         down  = false;         // the body never clears them
    bool         left  = false;
    bool         right = false;
    bool         fire  = false;         // read by the ship, not by the body
    HVector3     position;              // centre of the body, world units
    HVector3     velocity;              // world units added to the position per tick
    HVector3     targetVelocity;        // what the flags asked for in the current tick
    HVector3     rotation;              // degrees about x, y and z; y is the facing
    float        inertia = 1.0f;        // 0..1, weight of the target velocity in each blend
    float        speed   = 0.0f;        // world units per tick along each axis a flag drives
    HVector3     halfExtents;           // half sizes of the collision box, world units
    float        mass    = 1.0f;        // above 0; weighs the velocity exchange of a bounce
    HVector3     previousPosition;      // position at the start of the current tick
};

// True when a and b agree exactly in x and y; z is not compared.
bool equalXY(HVector3 a, HVector3 b);

// The box test of the collision pass: on every axis the integer part of the distance between
// the centres is below the integer part of the summed half extents.
bool boxesOverlap(const GBody& mover, const GBody& other);

// The velocity a body takes over in a bounce: velocity x fromMass / toMass on every axis,
// worked out in double.
HVector3 exchangedVelocity(HVector3 velocity, float fromMass, float toMass);
