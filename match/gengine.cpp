#include "match/gengine.h"

#include <SDL.h>

#include "app/happlication.h"
#include "assets/hmodel.h"
#include "match/gbackground.h"
#include "match/gcomputerpilot.h"
#include "match/gkeyboardarrows.h"
#include "match/gkeyboardwasd.h"
#include "match/gresult.h"
#include "match/gship.h"
#include "sim/gbody.h"
#include "sim/gobject.h"

static const char* const MODEL_FILES[MODEL_SLOTS] = {
    "ship.3ds", "ship2.3ds", nullptr, "projectil.txt", "lives_right.txt",
    "lives_left.txt", "zat.3ds", "zat2.3ds", nullptr, nullptr,
};

static const HVector3 RIGHT_SHIP_START = {20.0f, -18.0f, -50.0f};
static const HVector3 LEFT_SHIP_START  = {-20.0f, 18.0f, -50.0f};

GController* makeController(ControlType control, GEngine* world, GBody* body)
{
    switch (control) {
    case CONTROL_ARROWS:   return new GKeyboardArrows(world, body);
    case CONTROL_WASD:     return new GKeyboardWasd(world, body);
    case CONTROL_COMPUTER: return new GComputerPilot(world, body);
    default:               return nullptr;
    }
}

GEngine::GEngine(HApplication* app) : app(app)
{
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        live[i] = nullptr;
        deadList[i] = nullptr;
    }
    liveCount = 0;
    deadCount = 0;
    for (HModel*& model : models)
        model = new HModel;
    // A model that fails to load stays empty and draws nothing; the duel goes on.
    for (int slot = 0; slot < MODEL_SLOTS; ++slot) {
        if (MODEL_FILES[slot])
            models[slot]->load(MODEL_FILES[slot]);
    }
    view.engine = this;
    paused = false;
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
    deadCount = 0;
    paused = false;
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
    if (key == SDLK_ESCAPE) {
        // The switch deletes this screen: nothing of it may be touched afterwards.
        app->switchToMenu();
        return;
    }
    if (key == SDLK_p)
        paused = !paused;
}

void GEngine::update(int ms)
{
    // Paused time is dropped, not made up later.
    if (paused)
        return;
    scheduler.advance(ms);
    postUpdate();
    purgeDead();
}

void GEngine::postUpdate()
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

    if (right->hitPoints > 0 && left->hitPoints > 0)
        return;
    GResult result;
    result.valid = true;
    result.rightHitPoints = right->hitPoints;
    result.leftHitPoints  = left->hitPoints;
    // The application keeps this screen alive until its update has returned.
    app->switchToVictory(&result);
}

void GEngine::draw()
{
    view.draw();
}

bool GEngine::addObject(GObject* object)
{
    if (liveCount >= MAX_OBJECTS || !object)
        return false;
    live[liveCount] = object;
    liveCount += 1;
    // An object the scheduler refuses stays live and drawn but is never ticked.
    scheduler.insert(object);
    object->scheduled = true;
    return true;
}

void GEngine::removeObject(GObject* object)
{
    scheduler.remove(object);
    for (int i = 0; i < liveCount; ++i) {
        if (live[i] == object) {
            live[i] = live[liveCount - 1];
            live[liveCount - 1] = nullptr;
            liveCount -= 1;
            return;
        }
    }
}

void GEngine::queueDead(GObject* object)
{
    // An update kills at most the MAX_OBJECTS live objects, each once. Past a full queue an
    // object is not queued: a live one then stays until the match screen's teardown.
    if (deadCount >= MAX_OBJECTS)
        return;
    deadList[deadCount] = object;
    deadCount += 1;
}

void GEngine::purgeDead()
{
    // deadCount is read anew on every step: a destroy may queue more.
    for (int i = 0; i < deadCount; ++i) {
        if (deadList[i]) {
            deadList[i]->destroy();
            deadList[i] = nullptr;
        }
    }
    deadCount = 0;
}

void GEngine::collisionPass(GBody* mover)
{
    // liveCount is read anew on every step, and a bounce does not end the pass: later
    // candidates are tested against the restored position.
    for (int i = 0; i < liveCount; ++i) {
        GObject* candidate = live[i];
        if (!(candidate->collisionFlags & FLAG_COLLIDE) || candidate == mover)
            continue;
        // Only bodies carry FLAG_COLLIDE.
        GBody* other = static_cast<GBody*>(candidate);
        if (!boxesOverlap(*mover, *other))
            continue;
        // The mover is asked first; a refusal spares the other the question.
        if (!mover->collide(other) || !other->collide(mover))
            continue;

        mover->position = mover->previousPosition;
        const HVector3 moverVelocity = mover->velocity;
        mover->velocity = exchangedVelocity(other->velocity, other->mass, mover->mass);
        other->velocity = exchangedVelocity(moverVelocity, mover->mass, other->mass);
    }
}
