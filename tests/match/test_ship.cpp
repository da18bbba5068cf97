// SPDX-License-Identifier: GPL-3.0-or-later
// Ships and shots: the play area, the turning model, firing, hits.
#include <gtest/gtest.h>

#include <vector>

#include "match/gengine.h"
#include "match/gprojectile.h"
#include "match/gship.h"
#include "sim/gbody.h"
#include "support/glcontext.h"
#include "support/tempdir.h"

namespace {

// Drives ships and shots by calling tick() by hand and reading their public fields. The first
// tests build ships with no engine, since moving, clamping and turning need none; the World
// fixture registers objects in a real GEngine, so that firing, hits and removal show up in its
// live list and count. A shot that hits or leaves the range is only marked dead, and the tests
// call purgeDead() themselves to take it out of the registry. The last test checks boxesOverlap()
// on plain bodies, the integer arithmetic that decides whether two boxes touch.
struct ClampCase {
    float x, y;
    float expectedX, expectedY;
};

TEST(Ship, StaysInsideThePlayArea)
{
    // The limits are 26 in x and 19 in y on either side, and a position exactly on a limit is
    // kept. (-30, 25) breaks both, and one tick has to bring both back.
    const ClampCase cases[] = {
        {26.0f, 0.0f, 26.0f, 0.0f},  {26.5f, 0.0f, 26.0f, 0.0f},   {0.0f, -19.5f, 0.0f, -19.0f},
        {-30.0f, 25.0f, -26.0f, 19.0f}, {3.0f, 4.0f, 3.0f, 4.0f}, {-26.0f, 19.0f, -26.0f, 19.0f},
    };
    for (const ClampCase& c : cases) {
        GShip ship(nullptr, nullptr, nullptr);
        ship.position = {c.x, c.y, -50.0f};
        ship.tick();
        // Exact comparison works because the clamp gives the limit itself and a ship with no key
        // held does not drift: (3, 4) comes back as (3, 4).
        EXPECT_EQ(ship.position.x, c.expectedX) << c.x << ", " << c.y;
        EXPECT_EQ(ship.position.y, c.expectedY) << c.x << ", " << c.y;
    }
}

TEST(Ship, ClampLeavesTheVelocityPushingAgainstTheEdge)
{
    GShip ship(nullptr, nullptr, nullptr);
    ship.position = {25.5f, 0.0f, -50.0f};
    ship.right = true;
    for (int i = 0; i < 5; ++i)
        ship.tick();
    EXPECT_EQ(ship.position.x, 26.0f);
    // The clamp corrects the position alone. The speed built up towards the edge stays, so code
    // that reads velocity cannot take a ship held at 26 to be at rest.
    EXPECT_GT(ship.velocity.x, 0.3f);
}

TEST(Ship, ModelTurnsTenDegreesPerTickTowardsItsFacing)
{
    GShip ship(nullptr, nullptr, nullptr);
    ship.rotation.y = FACING_RIGHT;
    for (int tick = 1; tick <= 18; ++tick) {
        ship.tick();
        EXPECT_EQ(ship.displayedYaw, 10.0f * tick);
    }
    // One tick more than the 18 that make 180 degrees: the model must rest on its facing and not
    // step past it.
    ship.tick();
    EXPECT_EQ(ship.displayedYaw, 180.0f);
    ship.rotation.y = FACING_LEFT;
    for (int i = 0; i < 18; ++i)
        ship.tick();
    EXPECT_EQ(ship.displayedYaw, 0.0f);
}

TEST(Ship, FacingOffTheGridStopsTheModelOneStepBelow)
{
    GShip ship(nullptr, nullptr, nullptr);
    // From 0 the model reaches 170 in 17 ticks. Another step of 10 would pass 175, so it waits at
    // 170, and the remaining 13 ticks must not move it.
    ship.rotation.y = 175.0f;
    for (int i = 0; i < 30; ++i)
        ship.tick();
    EXPECT_EQ(ship.displayedYaw, 170.0f);
}

// A match screen with no ships of its own, in the data folder, for ships and shots under test.
class World : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        into = new ScopedChdir(VALDRUN_DATA_DIR);
        world = new GEngine(nullptr);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the engine goes before the ScopedChdir it was created under. Tests
        // do not delete the ships and shots they registered.
        delete world;
        delete into;
    }
    GShip* addShip(float x, float y)
    {
        auto* ship = new GShip(world, nullptr, nullptr);
        ship->position = {x, y, -50.0f};
        world->addObject(ship);
        return ship;
    }
    // The owner is the ship this shot spares; it may be null when no ship matters to the test.
    GProjectile* addShot(GShip* owner, float x, float y)
    {
        auto* shot = new GProjectile(world, nullptr, owner);
        shot->position = {x, y, -50.0f};
        world->addObject(shot);
        return shot;
    }

    ScopedChdir* into = nullptr;
    GEngine*     world = nullptr;
};

TEST_F(World, HeldFireShootsOnTheFirstTickAndEveryTenthAfter)
{
    GShip* ship = addShip(0, 0);
    ship->fire = true;
    std::vector<int> shotTicks;
    for (int tick = 1; tick <= 25; ++tick) {
        // Only the ship is ticked, so no shot moves, dies or is purged, and a higher count after
        // the tick means that it fired.
        int before = world->liveCount;
        ship->tick();
        if (world->liveCount > before)
            shotTicks.push_back(tick);
        if (tick == 1) {
            // The firing tick already uses up one tick of the cooldown, which is why the next shot
            // comes on tick 11 and not 12.
            EXPECT_EQ(ship->cooldown, FIRE_COOLDOWN_TICKS - 1);
        }
    }
    EXPECT_EQ(shotTicks, (std::vector<int>{1, 11, 21}));
}

TEST_F(World, ShotsTakeTheShipsPlaceMotionAndFacing)
{
    GShip* ship = addShip(5, 6);
    ship->fire = true;
    ship->rotation.y = FACING_LEFT;
    ship->tick();
    // The live list keeps the order of registration: the ship is at 0, its first shot at 1, the
    // second at 2. The casts are unchecked and rely on this order.
    auto* leftwards = static_cast<GProjectile*>(world->live[1]);
    EXPECT_TRUE(leftwards->left);
    EXPECT_FALSE(leftwards->right);
    EXPECT_EQ(leftwards->owner, ship);
    EXPECT_EQ(leftwards->position.x, ship->position.x);
    EXPECT_EQ(leftwards->position.y, ship->position.y);

    // Without this reset the ship would still be cooling down, and the next tick would add no
    // second shot.
    ship->cooldown = 0;
    ship->rotation.y = 90.0f;  // anything but exactly 0 fires right
    ship->tick();
    auto* rightwards = static_cast<GProjectile*>(world->live[2]);
    EXPECT_TRUE(rightwards->right);
    EXPECT_FALSE(rightwards->left);
    EXPECT_EQ(rightwards->rotation.y, 90.0f);
}

TEST_F(World, NoShotWithoutHitPoints)
{
    GShip* ship = addShip(0, 0);
    ship->fire = true;
    // Zero and a negative value must both stop the shot. Fire is held and no shot has started a
    // cooldown, so only the hit points can be the reason.
    for (int hitPoints : {0, -5}) {
        ship->hitPoints = hitPoints;
        ship->tick();
        EXPECT_EQ(world->liveCount, 1) << hitPoints;
    }
}

TEST_F(World, AShotRefusedByAFullRegistryIsDisposedOf)
{
    GShip* ship = addShip(0, 0);
    // The fillers stand far from the ship at the origin, so its tick collides with none of them.
    while (world->liveCount < MAX_OBJECTS)
        addShip(40, 40);
    ship->fire = true;
    ship->tick();  // the leak checker sees the refused shot if it is not deleted
    EXPECT_EQ(world->liveCount, MAX_OBJECTS);
    // The cooldown starts even though the shot was refused, so a full registry does not make the
    // ship try again on every tick.
    EXPECT_EQ(ship->cooldown, FIRE_COOLDOWN_TICKS - 1);
}

struct EdgeCase {
    float x;
    bool  killed;
};

TEST_F(World, ShotsBeyondThirtyOnTheTruncatedXAreKilledAndStillSpin)
{
    // The x is cut towards zero before it is compared with 30: 30.9 becomes 30 and stays, 31.0 is
    // beyond. -30.9 becomes -30 and stays too, where rounding down would give -31 and kill it.
    const EdgeCase cases[] = {{30.9f, false}, {31.0f, true}, {-30.9f, false}, {-31.0f, true}, {0.0f, false}};
    for (const EdgeCase& c : cases) {
        GProjectile* shot = addShot(nullptr, c.x, 0);
        shot->tick();
        EXPECT_EQ(shot->dead, c.killed) << c.x;
        EXPECT_EQ(shot->rotation.y, PROJECTILE_SPIN_DEGREES) << c.x;
        world->purgeDead();
    }
}

TEST_F(World, AShotHurtsTheOtherShipOnceAndNeverBounces)
{
    GShip* target = addShip(10, 0);
    GShip* shooter = addShip(-10, 0);
    // Half a unit from the target on both axes, well inside its box, and 20.5 from the shooter in
    // x.
    GProjectile* shot = addShot(shooter, 10.5f, 0.5f);
    shot->tick();
    EXPECT_EQ(target->hitPoints, SHIP_HIT_POINTS - PROJECTILE_DAMAGE);
    EXPECT_TRUE(shot->dead);
    EXPECT_EQ(target->velocity.x, 0.0f);
    // Still overlapping until the purge: neither its tick nor the ship's hurts again.
    shot->tick();
    // Ships look for collisions in their own tick as well, so the dead mark has to hold from both
    // sides.
    target->tick();
    EXPECT_EQ(target->hitPoints, SHIP_HIT_POINTS - PROJECTILE_DAMAGE);
    world->purgeDead();
    EXPECT_EQ(world->liveCount, 2);
}

TEST_F(World, ShotsSpareTheirOwnerAndEachOther)
{
    // The owner and both shots overlap one another, and each of the three is ticked, so every
    // pairing is tried from both sides.
    GShip* owner = addShip(0, 0);
    GProjectile* first = addShot(owner, 0.5f, 0);
    GProjectile* second = addShot(owner, 0.5f, 0.5f);
    first->tick();
    second->tick();
    owner->tick();
    EXPECT_EQ(owner->hitPoints, SHIP_HIT_POINTS);
    EXPECT_FALSE(first->dead);
    EXPECT_FALSE(second->dead);
    EXPECT_EQ(owner->velocity.x, 0.0f);
}

TEST_F(World, ASlowFrameStillCostsFiveAHit)
{
    // One update of 200 ms spans a dozen ticks of a shot parked inside the target.
    GShip* target = addShip(10, 0);
    GShip* shooter = addShip(-20, 10);
    addShot(shooter, 10.0f, 0.0f);
    // The ticks run inside this one call with no purge by the test in between, so a shot that
    // ignored its dead mark would take PROJECTILE_DAMAGE again and again.
    world->scheduler.advance(200);
    world->purgeDead();
    EXPECT_EQ(target->hitPoints, SHIP_HIT_POINTS - PROJECTILE_DAMAGE);
    EXPECT_EQ(world->liveCount, 2);
}

struct BoxCase {
    const char* label;
    HVector3    moverPosition, moverHalf, otherPosition, otherHalf;
    bool        overlaps;
};

// The collision box test, with the ship's own box beside boxes of its own.
TEST(BoxTest, ComparesTheIntegerPartsOfDistanceAndReach)
{
    const HVector3 ship = SHIP_HALF_EXTENTS;
    const HVector3 tiny{0.4f, 0.4f, 0.4f};
    const HVector3 half{0.5f, 0.5f, 0.5f};
    // On each axis the distance and the summed half extents are cut to integers, and the distance
    // must be the smaller on all three. In x, 3.99 against 4.6 is 3 < 4 and overlaps, while 4.0
    // gives 4 < 4 and does not. A reach of 0.8 becomes 0, which no distance is below, so one such
    // axis rules out an overlap even for boxes in the same place.
    const BoxCase cases[] = {
        {"3.99 apart in x against 4.6", {3.99f, 0, -50}, ship, {0, 0, -50}, ship, true},
        {"-3.99 apart in x", {-3.99f, 0, -50}, ship, {0, 0, -50}, ship, true},
        {"4.0 apart in x", {4.0f, 0, -50}, ship, {0, 0, -50}, ship, false},
        {"1.99 apart in y against 2.2", {0, 1.99f, -50}, ship, {0, 0, -50}, ship, true},
        {"2.0 apart in y", {0, 2.0f, -50}, ship, {0, 0, -50}, ship, false},
        {"19.99 apart in z against 20", {0, 0, -30.01f}, ship, {0, 0, -50}, ship, true},
        {"summed half extents 0.8 never overlap", {0, 0, 0}, tiny, {0, 0, 0}, tiny, false},
        {"0.8 on one axis only", {0, 0, 0}, {0.4f, 5, 5}, {0, 0, 0}, {0.4f, 5, 5}, false},
        {"under 1 apart passes with a reach of 1", {0.99f, -0.99f, 0}, half, {0, 0, 0}, half, true},
        {"1 apart with a reach of 1", {1.0f, 0, 0}, half, {0, 0, 0}, half, false},
    };
    for (const BoxCase& c : cases) {
        GBody mover(nullptr, nullptr), other(nullptr, nullptr);
        mover.position = c.moverPosition;
        mover.halfExtents = c.moverHalf;
        other.position = c.otherPosition;
        other.halfExtents = c.otherHalf;
        EXPECT_EQ(boxesOverlap(mover, other), c.overlaps) << c.label;
        // Swapping the bodies turns a distance of 3.99 into -3.99, so the sign must not change the
        // answer.
        EXPECT_EQ(boxesOverlap(other, mover), c.overlaps) << c.label << ", the other way";
    }
}

}  // namespace
