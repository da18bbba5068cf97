// SPDX-License-Identifier: GPL-3.0-or-later
// World objects and bodies: the blend of each tick, the control flags, controllers, kill
// and destroy, the placement of the model, and the x-and-y equality.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "sim/gbody.h"
#include "sim/gcontroller.h"
#include "sim/testworld.h"
#include "support/countedbody.h"
#include "support/glcontext.h"

namespace {

// A controller that steers right and notes its polls and its deletion.
class RightController : public GController {
public:
    // Both pointers lead to locals of the test, which must outlive the controller, since the
    // destructor still writes through deleted.
    RightController(GBody* body, int* polls, bool* deleted)
        : GController(nullptr, body), polls(polls), deleted(deleted)
    {
    }
    ~RightController() override { *deleted = true; }
    void poll() override
    {
        *polls += 1;
        // The flag is raised but not lowered again, so it stays set on the body after the
        // controller has gone.
        body->right = true;
    }
    int*  polls;    // not owned
    bool* deleted;  // not owned
};

struct Flags {
    bool up, down, left, right;
};

// The length of expected sets how many ticks a case runs: expected[i] is the velocity after tick i
// + 1.
struct BlendCase {
    const char*           label;
    float                 inertia;
    float                 speed;
    Flags                 flags;
    HVector3              start;  // velocity before the first tick
    std::vector<HVector3> expected;
};

TEST(Body, TickBlendsTheVelocityTowardWhatTheFlagsAsk)
{
    // Each axis becomes (1 - inertia) * old + inertia * target. With inertia 0.1 and target 1 that
    // gives 0.1, then 0.9 * 0.1 + 0.1 = 0.19, then 0.271. The flags ask for nothing along z, so
    // its target is 0 and z can only shrink: at inertia 0.25, 8 goes to 6 and then 4.5.
    const BlendCase cases[] = {
        {"right from rest, inertia 0.1", 0.1f, 1.0f, {false, false, false, true}, {},
         {{0.1f, 0, 0}, {0.19f, 0, 0}, {0.271f, 0, 0}, {0.3439f, 0, 0}}},
        {"inertia 1 reaches the target at once", 1.0f, 1.5f, {true, false, true, false},
         {3, 3, 3}, {{-1.5f, 1.5f, 0}}},
        {"down wins over up", 1.0f, 2.0f, {true, true, false, false}, {}, {{0, -2, 0}}},
        {"right wins over left", 1.0f, 2.0f, {false, false, true, true}, {}, {{2, 0, 0}}},
        {"no flag: every axis decays", 0.25f, 1.0f, {false, false, false, false}, {2, -4, 8},
         {{1.5f, -3, 6}, {1.125f, -2.25f, 4.5f}}},
        {"z never grows", 0.5f, 1.0f, {true, false, false, true}, {}, {{0.5f, 0.5f, 0}, {0.75f, 0.75f, 0}}},
    };
    for (const BlendCase& c : cases) {
        // A fresh body for each case, so no velocity or flag carries over from the one before.
        GBody body(nullptr, nullptr);
        body.inertia = c.inertia;
        body.speed = c.speed;
        body.up = c.flags.up;
        body.down = c.flags.down;
        body.left = c.flags.left;
        body.right = c.flags.right;
        body.velocity = c.start;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            body.tick();
            EXPECT_FLOAT_EQ(body.velocity.x, c.expected[i].x) << c.label << ", tick " << i + 1;
            EXPECT_FLOAT_EQ(body.velocity.y, c.expected[i].y) << c.label << ", tick " << i + 1;
            EXPECT_FLOAT_EQ(body.velocity.z, c.expected[i].z) << c.label << ", tick " << i + 1;
        }
        // The flags are the owner's: the body never clears them.
        EXPECT_EQ(body.up, c.flags.up) << c.label;
        EXPECT_EQ(body.right, c.flags.right) << c.label;
    }
}

TEST(Body, BlendIsWorkedOutInDoubleAndStoredAsFloat)
{
    GBody body(nullptr, nullptr);
    body.inertia = 0.1f;
    body.speed = 1.0f;
    body.right = true;
    // Held as a double but rounded to float once a tick, just as the stored velocity is. A blend
    // computed in float, or a sum kept in double from tick to tick, could differ in the last bit
    // and break the exact comparison.
    double expected = 0.0;
    for (int tick = 1; tick <= 30; ++tick) {
        body.tick();
        const double keep = 1.0 - static_cast<double>(0.1f);
        expected = static_cast<float>(keep * expected + static_cast<double>(0.1f) * 1.0f);
        ASSERT_EQ(body.velocity.x, static_cast<float>(expected)) << "tick " << tick;
        // The closed form from rest, 1 - 0.9^n, gives 0.271 at tick 3. It needs a tolerance
        // because 0.1f is not exactly 0.1 and each tick rounds.
        ASSERT_NEAR(body.velocity.x, 1.0 - std::pow(0.9, tick), 1e-6) << "tick " << tick;
    }
}

TEST(Body, TickMovesByTheNewVelocityAndRemembersWhereItBegan)
{
    GBody body(nullptr, nullptr);
    body.position = {1, 2, 3};
    body.speed = 2.0f;
    body.right = true;
    body.velocity = {0, 0, 1};
    // Inertia is left at its default, which the results pin to 1. The velocity becomes (2, 0, 0)
    // before the move, so x goes from 1 to 3; a move by the old velocity would have left x at 1
    // and taken z to 4.
    body.tick();
    EXPECT_FLOAT_EQ(body.previousPosition.x, 1);
    EXPECT_FLOAT_EQ(body.previousPosition.z, 3);
    EXPECT_FLOAT_EQ(body.position.x, 3);
    EXPECT_FLOAT_EQ(body.position.y, 2);
    EXPECT_FLOAT_EQ(body.position.z, 3);  // inertia 1: z velocity gone at once
    EXPECT_FLOAT_EQ(body.targetVelocity.x, 2);
}

TEST(Body, ControllerIsPolledBeforeTheMoveAndOwnedByTheBody)
{
    int polls = 0;
    bool firstDeleted = false, secondDeleted = false;
    {
        // The inner scope ends the body's life before the last expectation, which reads the flag
        // set by the second controller's destructor.
        GBody body(nullptr, nullptr);
        body.speed = 1.0f;
        auto* first = new RightController(&body, &polls, &firstDeleted);
        body.setController(first);
        body.tick();
        EXPECT_EQ(polls, 1);
        EXPECT_FLOAT_EQ(body.velocity.x, 1.0f);  // polled before the flags were read

        // Deleting the old controller without comparing it to the new one would leave the body
        // holding a freed pointer here.
        body.setController(first);  // the same one again: kept, not deleted
        EXPECT_FALSE(firstDeleted);
        body.setController(new RightController(&body, &polls, &secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
    }
    EXPECT_TRUE(secondDeleted);  // deleted with the body
}

TEST(Body, WithoutAControllerTheFlagsStayAsSet)
{
    int polls = 0;
    bool deleted = false;
    GBody body(nullptr, nullptr);
    body.speed = 1.0f;
    body.setController(new RightController(&body, &polls, &deleted));
    body.tick();
    // Set after the first tick, so y speed can come only from the ticks that run without a
    // controller.
    body.up = true;
    body.setController(nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(body.controller, nullptr);
    // Three more ticks at speed 1 on top of the polled one bring x to 4, while the poll count
    // stays at 1.
    for (int i = 0; i < 3; ++i)
        body.tick();
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(body.right);
    EXPECT_TRUE(body.up);
    EXPECT_FLOAT_EQ(body.velocity.y, 1.0f);
    EXPECT_FLOAT_EQ(body.position.x, 4.0f);
}

TEST(Body, KillWithoutAWorldDeletesAtOnce)
{
    int deletions = 0;
    auto* body = new CountedBody(nullptr, &deletions);
    // With no world there is no dead list to wait in, so the pointer is dangling after this call
    // and only the counter may be read.
    body->kill();
    EXPECT_EQ(deletions, 1);
}

TEST(Body, KillTwiceQueuesOnceAndTheObjectLivesUntilThePurge)
{
    int deletions = 0;
    TestWorld world;
    auto* body = new CountedBody(&world, &deletions);
    ASSERT_TRUE(world.addObject(body));
    body->kill();
    // A second entry in the dead list would make the purge delete the same body twice.
    body->kill();
    EXPECT_TRUE(body->dead);
    EXPECT_EQ(world.deadCount, 1);
    EXPECT_EQ(deletions, 0);
    // A killed body keeps its place among the live objects; the purge is what takes it out.
    EXPECT_EQ(world.liveCount, 1);
    world.purgeDead();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(world.liveCount, 0);
}

TEST(Body, DestroyLeavesTheWorldAndDeletes)
{
    int deletions = 0;
    TestWorld world;
    auto* kept = new CountedBody(&world, &deletions);
    auto* gone = new CountedBody(&world, &deletions);
    ASSERT_TRUE(world.addObject(kept));
    ASSERT_TRUE(world.addObject(gone));
    // Unlike kill, this does not wait for a purge: the count of deletions rises and the live list
    // shrinks within the call.
    gone->destroy();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(world.liveCount, 1);
    EXPECT_EQ(world.live[0], kept);
    world.scheduler.advance(5);  // the scheduler no longer holds the deleted body

    auto* loose = new CountedBody(nullptr, &deletions);
    loose->destroy();
    EXPECT_EQ(deletions, 2);
}

struct EqualXYCase {
    HVector3 a, b;
    bool     equal;
};

// The pairs show that z is ignored, that there is no tolerance (1.0000001f is the next float above
// 1), and that 0 and -0 are equal, which a comparison of bytes would deny.
TEST(Body, EqualXYComparesXAndYExactly)
{
    const EqualXYCase cases[] = {
        {{1, 2, 3}, {1, 2, 4}, true},
        {{1, 2, 3}, {1, 2.5f, 3}, false},
        {{1, 2, 3}, {1.0000001f, 2, 3}, false},
        {{0.0f, 0, 0}, {-0.0f, 0, 0}, true},
    };
    for (const EqualXYCase& c : cases)
        EXPECT_EQ(equalXY(c.a, c.b), c.equal) << c.a.x << " " << c.a.y << " / " << c.b.x << " " << c.b.y;
}

// Reads the matrix from the current GL context, so one must exist. The tolerance is for the sines
// and cosines of right angles, which need not come out as exact 0 and 1.
void expectModelview(const double expected[16], const char* label)
{
    double matrix[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix[i], expected[i], 1e-6) << label << ", element " << i;
}

TEST(Body, ModelIsPlacedAtThePositionTurnedAboutXThenYThenZ)
{
    ensureGlContext();
    GBody body(nullptr, nullptr);
    body.position = {1, 2, -50};
    // The 45 must not show in the result: placeModel takes the angle about y from its argument,
    // and a matrix built from this value would miss the expected zeros.
    body.rotation = {90, 45, 90};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    body.placeModel(90);  // a ship shows its own yaw in place of the facing

    // Column-major: translate(1, 2, -50) * Rx(90) * Ry(90) * Rz(90).
    const double placed[16] = {0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 1, 2, -50, 1};
    // Followed by axis: Rz turns the model's x to y, Ry leaves it there and Rx turns it to z,
    // hence the first column 0, 0, 1. The translation is outermost, so the last column is the
    // position, unrotated.
    expectModelview(placed, "placed");

    glLoadIdentity();
    body.draw();  // no model: draws nothing and leaves the matrix as it was
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectModelview(identity, "after draw");
    // GL holds an error until it is read, so this one query covers the calls made above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
