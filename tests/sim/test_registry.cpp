// SPDX-License-Identifier: GPL-3.0-or-later
// The match's registry: adding, removing, the dead list and its purge, and the collision pass
// with its integer box test, the two consents and the bounce.
#include <gtest/gtest.h>

#include <vector>

#include "sim/gbody.h"
#include "sim/testworld.h"
#include "support/countedbody.h"

namespace {

// A body that answers collide as told, notes who asked, and counts its deletion.
class Crate : public CountedBody {
public:
    explicit Crate(GRegistry* world, bool consents = true, int* deletions = nullptr)
        : CountedBody(world, deletions), consents(consents)
    {
        // Makes the crate a candidate in other bodies' passes. Tests that need another flag, or
        // none, overwrite it after construction.
        collisionFlags = FLAG_COLLIDE;
        // Two crates' half extents add up to 2 on an axis, so centres 1.5 apart overlap and
        // centres 3 apart do not.
        halfExtents = {1, 1, 1};
    }
    bool collide(GBody* other) override
    {
        // Noted before the answer is given, so a crate that refuses still shows that it was asked.
        askedBy.push_back(other);
        return consents;
    }

    bool                consents;
    std::vector<GBody*> askedBy;
};

// Kills another object while it is being deleted, as a purge may meet.
class Chained : public GObject {
public:
    Chained(GRegistry* world, GObject* next) : GObject(world), next(next) {}
    ~Chained() override
    {
        // Runs while the purge is deleting this object, so next must still exist then. A null next
        // ends the chain.
        if (next)
            next->kill();
    }
    GObject* next;  // not owned
};

class Registry : public ::testing::Test {
protected:
    // Places a crate as if it had stood still: with both positions equal, a bounce puts it back
    // where it is. Tests that need a move change one of the two afterwards. The insertion is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    Crate* addCrate(HVector3 position, bool consents = true)
    {
        auto* crate = new Crate(&world, consents, &deletions);
        crate->position = position;
        crate->previousPosition = position;
        EXPECT_TRUE(world.addObject(crate));
        return crate;
    }

    // Declared before the world and so destroyed after it: a crate deleted while the world goes
    // down can still count here.
    int     deletions = 0;
    TestWorld world;
};

TEST_F(Registry, StartsEmpty)
{
    EXPECT_EQ(world.liveCount, 0);
    EXPECT_EQ(world.deadCount, 0);
    // The slots must be null as well, not just the counts zero, since later tests read slots past
    // the count.
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        EXPECT_EQ(world.live[i], nullptr);
        EXPECT_EQ(world.deadList[i], nullptr);
    }
}

TEST_F(Registry, AddMakesLiveAndSchedulesAndAFullRegistryRefuses)
{
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        Crate* crate = addCrate({float(i), 0, 0});
        EXPECT_EQ(world.live[i], crate);
        EXPECT_TRUE(crate->scheduled);
        EXPECT_NE(crate->listNode(), nullptr);
    }
    // Lives on the stack, which is fine only because the full registry refuses it and so does not
    // become its owner.
    Crate extra(&world);
    EXPECT_FALSE(world.addObject(&extra));
    EXPECT_FALSE(world.addObject(nullptr));
    EXPECT_EQ(world.liveCount, MAX_OBJECTS);
    EXPECT_FALSE(extra.scheduled);
    EXPECT_EQ(extra.listNode(), nullptr);
}

TEST_F(Registry, ObjectTheSchedulerRefusesIsLiveButNeverTicked)
{
    auto* late = new Crate(&world);
    // The scheduler refuses a negative delay, yet addObject still reports success and sets the
    // scheduled flag. Speed and right are set so that a single tick would show in the position.
    late->delay = -1;
    late->speed = 1.0f;
    late->right = true;
    EXPECT_TRUE(world.addObject(late));
    EXPECT_TRUE(late->scheduled);
    EXPECT_EQ(late->listNode(), nullptr);
    world.scheduler.advance(100);
    EXPECT_FLOAT_EQ(late->position.x, 0.0f);
}

TEST_F(Registry, RemovalMovesTheLastEntryIntoTheHole)
{
    std::vector<Crate*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(addCrate({float(10 * i), 0, 0}));
    // The order of the live list is not kept: entry 5 drops into slot 3, slot 5 is cleared and the
    // others stay put, which avoids shifting the tail.
    world.removeObject(crates[3]);
    EXPECT_EQ(world.liveCount, 5);
    EXPECT_EQ(world.live[3], crates[5]);
    EXPECT_EQ(world.live[5], nullptr);
    for (int i : {0, 1, 2, 4})
        EXPECT_EQ(world.live[i], crates[i]);
    EXPECT_FALSE(crates[3]->scheduled);
    EXPECT_EQ(crates[3]->listNode(), nullptr);
    // removeObject does not delete, so ownership is back with the caller.
    delete crates[3];
}

TEST_F(Registry, RemovingAnObjectThatIsNotLiveStillUnschedulesIt)
{
    Crate* kept = addCrate({});
    Crate stray(&world);
    // Put into the scheduler directly, bypassing addObject, so the world has no live entry for it.
    // Unscheduling must therefore not depend on finding the object in the live list.
    ASSERT_TRUE(world.scheduler.insert(&stray));
    stray.scheduled = true;
    world.removeObject(&stray);
    EXPECT_EQ(stray.listNode(), nullptr);
    EXPECT_FALSE(stray.scheduled);
    EXPECT_EQ(world.liveCount, 1);
    EXPECT_EQ(world.live[0], kept);
}

TEST_F(Registry, KilledObjectStillTicksAndCollidesUntilThePurge)
{
    Crate* mover = addCrate({0, 0, 0});
    Crate* victim = addCrate({1.5f, 0, 0});
    // The victim is queued but stays live and scheduled, so it still ticks and is still a
    // candidate for the mover 1.5 away.
    victim->kill();
    mover->speed = 1.0f;
    mover->right = true;
    world.scheduler.advance(1);  // both tick once; the mover bounces off the dead victim
    EXPECT_FALSE(mover->askedBy.empty());
    EXPECT_FALSE(victim->askedBy.empty());
    EXPECT_EQ(deletions, 0);
    world.purgeDead();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(world.liveCount, 1);
    EXPECT_EQ(world.deadCount, 0);
    EXPECT_EQ(world.deadList[0], nullptr);
}

TEST_F(Registry, PurgeHandlesKillsMadeDuringThePurge)
{
    auto* second = new Chained(&world, nullptr);
    auto* first = new Chained(&world, second);
    ASSERT_TRUE(world.addObject(second));
    ASSERT_TRUE(world.addObject(first));
    first->kill();
    // Deleting first queues second while the purge is running. One call removes both, so the purge
    // has to take up entries added after it began.
    world.purgeDead();
    EXPECT_EQ(world.liveCount, 0);
    EXPECT_EQ(world.deadCount, 0);

    world.purgeDead();  // empty: only the count is set
    EXPECT_EQ(world.deadCount, 0);
}

TEST_F(Registry, KillsBeyondAFullDeadListAreNotQueued)
{
    for (int i = 0; i < MAX_OBJECTS; ++i)
        addCrate({float(3 * i), 0, 0});
    // Walking by index works because kill leaves the live list as it is; only the purge shrinks
    // it.
    for (int i = 0; i < MAX_OBJECTS; ++i)
        world.live[i]->kill();
    auto* outsider = new Crate(&world, true, &deletions);  // never added
    outsider->kill();
    // Marked dead though the list had no room, so no purge will delete it. It has to be freed by
    // destroy, as below.
    EXPECT_TRUE(outsider->dead);
    EXPECT_EQ(world.deadCount, MAX_OBJECTS);
    world.purgeDead();
    EXPECT_EQ(deletions, MAX_OBJECTS);
    EXPECT_EQ(world.liveCount, 0);
    outsider->destroy();
    EXPECT_EQ(deletions, MAX_OBJECTS + 1);
}

TEST_F(Registry, BounceWithEqualMassesSwapsTheVelocitiesAndPutsTheMoverBack)
{
    Crate* mover = addCrate({0.5f, 0, 0});
    mover->previousPosition = {-0.5f, 0.25f, 0};  // overlapping there too: it goes back anyway
    mover->velocity = {1, 0.25f, -3};
    Crate* other = addCrate({1.5f, 0, 0});
    other->velocity = {-2, 7, 0.5f};
    // Called directly, without a tick, so the velocities are the ones set above and no blend
    // alters them first. All three axes are exchanged, z included, and only the mover changes
    // position.
    world.collisionPass(mover);
    EXPECT_FLOAT_EQ(mover->position.x, -0.5f);
    EXPECT_FLOAT_EQ(mover->position.y, 0.25f);
    EXPECT_EQ(mover->velocity.x, -2.0f);
    EXPECT_EQ(mover->velocity.y, 7.0f);
    EXPECT_EQ(mover->velocity.z, 0.5f);
    EXPECT_EQ(other->velocity.x, 1.0f);
    EXPECT_EQ(other->velocity.y, 0.25f);
    EXPECT_EQ(other->velocity.z, -3.0f);
    EXPECT_FLOAT_EQ(other->position.x, 1.5f);
}

TEST_F(Registry, BounceWeighsTheExchangeByMass)
{
    Crate* mover = addCrate({0.5f, 0, 0});
    mover->mass = 2.0f;
    mover->velocity = {1, 0, 0};
    Crate* other = addCrate({1.0f, 0, 0});
    // The results fit an exchange of momentum with a default mass of 1: the mover's 2 * 1 = 2 goes
    // to the other, which at mass 1 leaves at 2, and the mover takes the other's 0.
    world.collisionPass(mover);
    EXPECT_EQ(mover->velocity.x, 0.0f);
    EXPECT_EQ(other->velocity.x, 2.0f);
    EXPECT_EQ(other->velocity.y, 0.0f);
}

struct ConsentCase {
    bool moverConsents;
    bool otherConsents;
    bool otherAsked;  // the mover is always asked first
    bool bounced;
};

TEST(Consent, MoverIsAskedFirstAndARefusalSparesTheOtherTheQuestion)
{
    const ConsentCase cases[] = {
        {true, true, true, true},
        {false, true, false, false},
        {true, false, true, false},
        {false, false, false, false},
    };
    for (const ConsentCase& c : cases) {
        // A new world for each case keeps the lists of askers and the velocities of one case out
        // of the next.
        TestWorld world;
        auto* mover = new Crate(&world, c.moverConsents);
        mover->velocity = {1, 0, 0};
        auto* other = new Crate(&world, c.otherConsents);
        other->position = {0.5f, 0, 0};
        ASSERT_TRUE(world.addObject(mover));
        ASSERT_TRUE(world.addObject(other));
        world.collisionPass(mover);
        const char* label = c.moverConsents ? (c.otherConsents ? "both" : "mover only")
                                            : (c.otherConsents ? "other only" : "neither");
        EXPECT_EQ(mover->askedBy, std::vector<GBody*>{other}) << label;
        EXPECT_EQ(other->askedBy.size(), c.otherAsked ? 1u : 0u) << label;
        // The other stands at rest, so a swap leaves the mover at 0; a mover still at 1 means that
        // no bounce took place.
        EXPECT_EQ(mover->velocity.x, c.bounced ? 0.0f : 1.0f) << label;
    }
}

TEST_F(Registry, OnlyFlaggedCandidatesCountAndTheMoverNeedsNoFlag)
{
    Crate* mover = addCrate({0, 0, 0});
    mover->collisionFlags = 0;
    mover->velocity = {1, 0, 0};
    Crate* unflagged = addCrate({0.2f, 0, 0});
    // Some flag is set, just not the one for colliding, so a test for merely non-zero flags would
    // wrongly let this crate in.
    unflagged->collisionFlags = FLAG_PROJECTILE;
    Crate* flagged = addCrate({0.4f, 0, 0});
    world.collisionPass(mover);
    EXPECT_TRUE(unflagged->askedBy.empty());
    EXPECT_EQ(mover->askedBy, std::vector<GBody*>{flagged});
    EXPECT_EQ(flagged->velocity.x, 1.0f);
}

TEST_F(Registry, BounceDoesNotEndThePassAndLaterCandidatesMeetTheRestoredPosition)
{
    Crate* mover = addCrate({0, 0, 0});
    // previousPosition stays at 0, which is where the first bounce will put the mover back.
    mover->position = {1.5f, 0, 0};  // this tick's move
    mover->velocity = {1, 0, 0};
    Crate* near = addCrate({1.0f, 0, 0});  // overlaps before and after the move
    near->velocity = {0, 1, 0};
    Crate* ahead = addCrate({3.2f, 0, 0});  // overlaps the moved position only
    Crate* behind = addCrate({-0.5f, 0, 0});  // overlaps the restored position only
    behind->velocity = {0, 0, 1};
    // Candidates come in the order they were added. At 1.5 the mover meets near, goes back to 0
    // and takes (0, 1, 0). From 0 it no longer reaches ahead at 3.2, so that one is not asked. It
    // does overlap behind, and hands on the (0, 1, 0) in return for (0, 0, 1).
    world.collisionPass(mover);
    EXPECT_FLOAT_EQ(mover->position.x, 0.0f);
    EXPECT_TRUE(ahead->askedBy.empty());
    EXPECT_EQ(near->velocity.x, 1.0f);    // took the mover's first velocity
    EXPECT_EQ(behind->velocity.y, 1.0f);  // took what the mover had from near
    EXPECT_EQ(mover->velocity.z, 1.0f);
}

TEST_F(Registry, TickedBodyBouncesThroughItsWorld)
{
    Crate* mover = addCrate({0, 0, 0});
    mover->speed = 1.0f;
    mover->right = true;
    Crate* wall = addCrate({2.5f, 0, 0});
    // Cleared after the insertion, so the wall is still live and a candidate but is not ticked. It
    // keeps the velocity it receives without moving by it.
    wall->scheduled = false;  // stands still
    world.scheduler.advance(1);
    EXPECT_FLOAT_EQ(mover->position.x, 0.0f);  // moved to 1.0, overlapped, put back
    EXPECT_EQ(mover->velocity.x, 0.0f);
    EXPECT_EQ(wall->velocity.x, 1.0f);
}

}  // namespace
