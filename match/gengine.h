// SPDX-License-Identifier: GPL-3.0-or-later
// The duel screen and the world of one match: the registry of the match's objects with its
// collision pass (its first base), the models, the camera and the scheduler that ticks
// everything. It builds the duel, advances it, keeps the ships facing each other, pauses on P
// and hands the outcome to the result screen.
#pragma once

#include "app/mscreen.h"
#include "assets/hvector.h"
#include "match/controltype.h"
#include "match/gduelreport.h"
#include "match/gview.h"
#include "sim/gregistry.h"
#include "sim/gscheduler.h"

class GBody;
class GController;
class GShip;
class HApplication;
class HModel;

// The model table. Slots 2, 8 and 9 stay empty.
constexpr int MODEL_SLOTS          = 10;
constexpr int MODEL_RIGHT_SHIP     = 0;
constexpr int MODEL_LEFT_SHIP      = 1;
constexpr int MODEL_PROJECTILE     = 3;  // loaded; nothing draws it
constexpr int MODEL_RIGHT_LIFE_BAR = 4;
constexpr int MODEL_LEFT_LIFE_BAR  = 5;
constexpr int MODEL_RIGHT_SHOT     = 6;
constexpr int MODEL_LEFT_SHOT      = 7;

// Where the ships start: across the plane z = -50 in which everything of the duel flies.
constexpr HVector3 RIGHT_SHIP_START = {20.0f, -18.0f, -50.0f};
constexpr HVector3 LEFT_SHIP_START  = {-20.0f, 18.0f, -50.0f};

// Registry entries that never move during a match; entry 2 is the backdrop.
constexpr int RIGHT_SHIP_ENTRY = 0;
constexpr int LEFT_SHIP_ENTRY  = 1;

// The controller of a control type, or null (no controller) for a value that is none.
GController* makeController(ControlType control, GRegistry* world, GBody* body);

class GEngine : public GRegistry, public MScreen {
public:
    explicit GEngine(HApplication* app);
    // Destroys every live object, the models, then unlinks what is left in the scheduler.
    ~GEngine() override;

    // Builds the duel: the right ship, the left ship and the backdrop, in that order.
    void start(ControlType leftControl, ControlType rightControl);

    void keyDown(int key) override;
    void update(int ms) override;
    void draw() override;
    // After each advance: the ships turn to face each other, then the match ends if a ship
    // has no hit points left.
    void postUpdate() override;

    GShip* rightShip() const;
    GShip* leftShip() const;

    HModel*       models[MODEL_SLOTS];  // owned, every slot from construction on
    GView         view;                 // the camera
    GScheduler    scheduler;            // ticks the live objects
    bool          paused = false;       // while set nothing moves and the time is dropped
    HApplication* app;                  // not owned: asked for screen switches
    GDuelReport   report;               // what the duel tells; its listener is set from outside

private:
    void turnShipsToFaceEachOther();  // so that each one's shots fly at the other
    void endMatchIfAShipIsDown();     // on to the result screen once a ship has no hit points
};
