// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gengine.h"


#include "app/happlication.h"
#include "app/hdatafiles.h"
#include "assets/hmodel.h"
#include "match/gbackground.h"
#include "match/gcomputerpilot.h"
#include "match/gkeyboardarrows.h"
#include "match/gkeyboardwasd.h"
#include "match/gresult.h"
#include "match/gship.h"
#include "platform/hkeys.h"
#include "sim/gbody.h"
#include "sim/gobject.h"

// The file each slot of the model table loads, by the slot's name; the slots not named load
// nothing. They load in this order, the slots' own, which sets the texture ids they take.
struct GModelFile {
    int         slot;
    const char* file;
};

static constexpr GModelFile MODEL_FILES[] = {
    {MODEL_RIGHT_SHIP, RIGHT_SHIP_FILE},         {MODEL_LEFT_SHIP, LEFT_SHIP_FILE},
    {MODEL_PROJECTILE, PROJECTILE_FILE},         {MODEL_RIGHT_LIFE_BAR, RIGHT_LIFE_BAR_FILE},
    {MODEL_LEFT_LIFE_BAR, LEFT_LIFE_BAR_FILE},   {MODEL_RIGHT_SHOT, RIGHT_SHOT_FILE},
    {MODEL_LEFT_SHOT, LEFT_SHOT_FILE},
};

// A case for every control type: one more stops the build here until it has its controller.
static_assert(CONTROL_TYPE_COUNT == 3, "makeController has a case for every control type");

GController* makeController(ControlType control, GRegistry* world, GBody* body)
{
    switch (control) {
    case CONTROL_ARROWS:   return new GKeyboardArrows(world, body);
    case CONTROL_WASD:     return new GKeyboardWasd(world, body);
    case CONTROL_COMPUTER: return new GComputerPilot(world, body);
    default:               return nullptr;
    }
}

// The scheduler is a later member than the registry it is handed to; the registry only keeps
// its address until the first object is added.
GEngine::GEngine(HApplication* app) : GRegistry(&scheduler), app(app)
{
    for (HModel*& model : models)
        model = new HModel;
    // A model that fails to load stays empty and draws nothing; the duel goes on.
    for (const GModelFile& model : MODEL_FILES)
        models[model.slot]->load(model.file);
    view.engine = this;
}

GEngine::~GEngine()
{
    // Each destroy() takes its object out and moves the last entry to the front.
    while (liveCount > 0)
        live[0]->destroy();
    for (HModel*& model : models) {
        delete model;
        model = nullptr;
    }
    scheduler.clear();
}

void GEngine::start(ControlType leftControl, ControlType rightControl)
{
    auto* right = new GShip(this, models[MODEL_RIGHT_SHIP], models[MODEL_RIGHT_SHOT]);
    right->setController(makeController(rightControl, this, right));
    right->position = RIGHT_SHIP_START;
    addObject(right);

    auto* left = new GShip(this, models[MODEL_LEFT_SHIP], models[MODEL_LEFT_SHOT]);
    left->setController(makeController(leftControl, this, left));
    left->position = LEFT_SHIP_START;
    addObject(left);

    addObject(new GBackground(this));
    report.rightShip = right;
    report.leftShip = left;
    right->report = &report;
    left->report = &report;
}

GShip* GEngine::rightShip() const
{
    return static_cast<GShip*>(live[RIGHT_SHIP_ENTRY]);
}

GShip* GEngine::leftShip() const
{
    return static_cast<GShip*>(live[LEFT_SHIP_ENTRY]);
}

void GEngine::keyDown(int key)
{
    if (key == KEY_ESCAPE) {
        // The switch deletes this screen: nothing of it may be touched afterwards.
        app->switchToMenu();
        return;
    }
    if (key == KEY_p)
        paused = !paused;
}

void GEngine::update(int ms)
{
    // Paused time is dropped, not made up later.
    if (paused)
        return;
    report.beginFrame();
    scheduler.advance(ms);
    postUpdate();
    purgeDead();
}

void GEngine::postUpdate()
{
    turnShipsToFaceEachOther();
    endMatchIfAShipIsDown();
}

void GEngine::turnShipsToFaceEachOther()
{
    GShip* right = rightShip();
    GShip* left  = leftShip();
    // The ship further right fires left; with equal x the left ship is the one facing left.
    if (right->position.x > left->position.x) {
        right->rotation.y = FACING_LEFT;
        left->rotation.y  = FACING_RIGHT;
    } else {
        left->rotation.y  = FACING_LEFT;
        right->rotation.y = FACING_RIGHT;
    }
}

void GEngine::endMatchIfAShipIsDown()
{
    const GShip* right = rightShip();
    const GShip* left  = leftShip();
    if (right->hitPoints > 0 && left->hitPoints > 0)
        return;
    GResult result;
    result.valid = true;
    result.rightHitPoints = right->hitPoints;
    result.leftHitPoints  = left->hitPoints;
    report.ended();
    // The application keeps this screen alive until its update has returned.
    app->switchToVictory(&result);
}

void GEngine::draw()
{
    view.draw();
}
