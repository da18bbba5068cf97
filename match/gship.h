// SPDX-License-Identifier: GPL-3.0-or-later
// A player's ship: flies inside the play area, turns its model to face the opponent, fires
// shots on a cooldown and loses hit points when hit.
#pragma once

#include "sim/gbody.h"

class GDuelReport;
class HModel;

constexpr float PLAY_AREA_HALF_WIDTH  = 26.0f;
constexpr float PLAY_AREA_HALF_HEIGHT = 19.0f;
constexpr int   SHIP_PERIOD_MS        = 25;    // the wheel adds one: a tick every 26 ms
constexpr int   SHIP_HIT_POINTS       = 100;
constexpr int   FIRE_COOLDOWN_TICKS   = 10;    // a held trigger fires on every tenth tick
constexpr float YAW_STEP_DEGREES      = 10.0f; // the model turns this much per tick
constexpr float FACING_LEFT           = 0.0f;  // fires towards -x
constexpr float FACING_RIGHT          = 180.0f;
constexpr float    SHIP_INERTIA       = 0.1f;  // a ship reaches its speed over some ten ticks
constexpr float    SHIP_SPEED         = 1.0f;  // world units per tick
constexpr HVector3 SHIP_HALF_EXTENTS  = {2.3f, 1.1f, 10.0f};  // its collision box

class GShip : public GBody {
public:
    GShip(GRegistry* world, HModel* model, HModel* projectileModel);
    void tick() override;
    void draw() override;
    bool collide(GBody* other) override;  // always consents: ships bounce off each other
    virtual void damage(int amount);

    int     cooldown = 0;                // ticks before the ship may fire again
    int     hitPoints = SHIP_HIT_POINTS; // no lower bound; two hits in one update can pass 0
    float   displayedYaw = 0.0f;         // degrees; follows the facing one step per tick
    HModel* projectileModel;             // not owned: given to every shot of this ship
    GDuelReport* report = nullptr;       // not owned: told what the ship does; none in a test
};
