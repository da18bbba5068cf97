// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard layouts and the computer pilot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "match/gcomputerpilot.h"
#include "match/gengine.h"
#include "match/gkeyboardarrows.h"
#include "match/gkeyboardwasd.h"
#include "platform/hevents.h"
#include "platform/hkeys.h"
#include "sim/gbody.h"
#include "support/glcontext.h"
#include "support/sdlwindow.h"

namespace {

// Tests the controllers, which turn held keys or random numbers into the five steering flags of a
// GBody. Flags copies those five out of a body so that they can be compared in one go. The
// keyboard tests hold keys, poll and compare. The pilot tests seed rand, work out the course with
// expectedCourse, then seed again with the same number so that the pilot draws the same sequence.
struct Flags {
    bool up, down, left, right, fire;
};

Flags flagsOf(const GBody& body) { return {body.up, body.down, body.left, body.right, body.fire}; }

bool operator==(const Flags& a, const Flags& b)
{
    return a.up == b.up && a.down == b.down && a.left == b.left && a.right == b.right && a.fire == b.fire;
}

// One key held alone and what each layout makes of it; a key of one layout must leave the other's
// flags all false.
struct KeyCase {
    HKey  key;
    Flags arrows;  // what GKeyboardArrows makes of the key held alone
    Flags  wasd;
};

// The platform keeps the held keys in one array, indexed by key symbol; the controllers read it.
class Keyboard : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        // The held keys outlive a test, so they are released both before and after each one.
        releaseAll();
    }
    void TearDown() override { releaseAll(); }
    void releaseAll()
    {
        // Must name every key a test of this fixture holds, or that key stays down for the next
        // test.
        for (HKey key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_RCTRL, KEY_w, KEY_s, KEY_a, KEY_d,
                         KEY_LCTRL, KEY_SPACE})
            holdKey(key, false);
    }
};

TEST_F(Keyboard, EachKeySetsExactlyItsFlag)
{
    const Flags none = {false, false, false, false, false};
    const KeyCase cases[] = {
        {KEY_UP, {true, false, false, false, false}, none},
        {KEY_DOWN, {false, true, false, false, false}, none},
        {KEY_LEFT, {false, false, true, false, false}, none},
        {KEY_RIGHT, {false, false, false, true, false}, none},
        {KEY_RCTRL, {false, false, false, false, true}, none},
        {KEY_w, none, {true, false, false, false, false}},
        {KEY_s, none, {false, true, false, false, false}},
        {KEY_a, none, {false, false, true, false, false}},
        {KEY_d, none, {false, false, false, true, false}},
        {KEY_LCTRL, none, {false, false, false, false, true}},
        {KEY_SPACE, none, none},
    };
    for (const KeyCase& c : cases) {
        GBody arrowBody(nullptr, nullptr);
        GBody wasdBody(nullptr, nullptr);
        // Stale flags must be overwritten: every poll writes all five.
        arrowBody.up = arrowBody.fire = wasdBody.down = wasdBody.right = true;
        GKeyboardArrows arrows(nullptr, &arrowBody);
        GKeyboardWasd wasd(nullptr, &wasdBody);
        holdKey(c.key, true);
        arrows.poll();
        wasd.poll();
        // Released before the checks, so the next case starts with no key held.
        holdKey(c.key, false);
        EXPECT_TRUE(flagsOf(arrowBody) == c.arrows) << "arrows, key " << c.key;
        EXPECT_TRUE(flagsOf(wasdBody) == c.wasd) << "wasd, key " << c.key;
    }
}

TEST_F(Keyboard, UpArrowWithRightCtrlAndOppositeKeysTogether)
{
    GBody body(nullptr, nullptr);
    GKeyboardArrows arrows(nullptr, &body);
    holdKey(KEY_UP, true);
    holdKey(KEY_RCTRL, true);
    arrows.poll();
    EXPECT_TRUE(flagsOf(body) == (Flags{true, false, false, false, true}));
    // Opposite keys do not cancel out in the controller: both flags reach the body.
    holdKey(KEY_DOWN, true);
    arrows.poll();
    EXPECT_TRUE(body.up && body.down);
}

TEST(Controllers, WithoutABodyPollDoesNothing)
{
    GKeyboardArrows arrows(nullptr, nullptr);
    GKeyboardWasd wasd(nullptr, nullptr);
    GComputerPilot pilot(nullptr, nullptr);
    arrows.poll();
    wasd.poll();
    pilot.poll();
    // Picking a course would set the countdown to at least 5, so 0 shows that none was picked.
    EXPECT_EQ(pilot.countdown, 0);
}

TEST(Controllers, EveryControlTypeGetsItsControllerAndKeysSteerTheKeyboardOnes)
{
    for (ControlType type = 0; type < CONTROL_TYPE_COUNT; ++type) {
        GController* controller = makeController(type, nullptr, nullptr);
        ASSERT_NE(controller, nullptr) << "control type " << type;
        // A failed dynamic_cast gives null, so this is true for either keyboard class and false
        // for the pilot.
        bool keyboard = dynamic_cast<GKeyboardArrows*>(controller) || dynamic_cast<GKeyboardWasd*>(controller);
        EXPECT_EQ(keyboard, steeredByKeys(type)) << "control type " << type;
        delete controller;
    }
    // One below the range, the first past its end and one more outside it: each gives null, not a
    // default controller.
    for (ControlType none : {-1, CONTROL_TYPE_COUNT, 9})
        EXPECT_EQ(makeController(none, nullptr, nullptr), nullptr) << none;
}

TEST(Controllers, EitherSteeringKeysBecomeTheKeysOfTheShipsControlType)
{
    // A steering key of either layout becomes the key with the same job in the ship's own layout,
    // so up turns into w for WASD. The computer's ship and the unknown type 9 have no such key and
    // give -1. Keys that do not steer, such as p and return, come back unchanged.
    struct Case {
        ControlType type;
        int         key, becomes;
    } cases[] = {
        {CONTROL_WASD, KEY_UP, KEY_w},        {CONTROL_WASD, KEY_w, KEY_w},
        {CONTROL_WASD, KEY_RCTRL, KEY_LCTRL}, {CONTROL_WASD, KEY_RIGHT, KEY_d},
        {CONTROL_ARROWS, KEY_s, KEY_DOWN},    {CONTROL_ARROWS, KEY_a, KEY_LEFT},
        {CONTROL_ARROWS, KEY_LCTRL, KEY_RCTRL}, {CONTROL_ARROWS, KEY_DOWN, KEY_DOWN},
        {CONTROL_COMPUTER, KEY_w, -1},        {CONTROL_COMPUTER, KEY_RCTRL, -1},
        {CONTROL_WASD, KEY_p, KEY_p},         {CONTROL_COMPUTER, KEY_RETURN, KEY_RETURN},
        {9, KEY_UP, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyForShip(c.type, c.key), c.becomes) << "type " << c.type << ", key " << c.key;
}

// The course a pilot picks from the next three numbers of rand.
Flags expectedCourse()
{
    // Fire is set without drawing a number, so a course uses up exactly two.
    Flags course = {false, false, false, false, true};
    // 0 is left, 1 is right and 2 is neither. The order of the draws matters: horizontal, then
    // vertical, then the countdown that the callers draw themselves. Any other order would expect
    // a different course from the same seed.
    int horizontal = std::rand() % 3;
    course.left = horizontal == 0;
    course.right = horizontal == 1;
    int vertical = std::rand() % 3;
    course.up = vertical == 0;
    course.down = vertical == 1;
    return course;
}

TEST(Pilot, FirstPollPicksACourseAndFires)
{
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        Flags want = expectedCourse();
        // The remainder is 0 to 29, so the countdown runs from 5 to 34, the bounds checked below.
        int wantCountdown = std::rand() % 30 + 5;

        // Starts the sequence over, as the lines above have used up its first three numbers.
        std::srand(seed);
        GBody body(nullptr, nullptr);
        GComputerPilot pilot(nullptr, &body);
        pilot.poll();
        EXPECT_TRUE(flagsOf(body) == want) << "seed " << seed;
        EXPECT_EQ(pilot.countdown, wantCountdown);
        EXPECT_GE(pilot.countdown, 5);
        EXPECT_LE(pilot.countdown, 34);
    }
}

TEST(Pilot, HoldsItsCourseForCountdownPollsThenPicksAgain)
{
    std::srand(99);
    GBody body(nullptr, nullptr);
    body.speed = 1.0f;
    GComputerPilot pilot(nullptr, &body);
    pilot.poll();
    int held = pilot.countdown;
    Flags course = flagsOf(body);
    // Keep the body moving so the position test never fires: the course holds for
    // `held` more polls.
    for (int i = 0; i < held; ++i) {
        body.previousPosition = {float(i), 0, 0};
        body.position = {float(i + 1), 0, 0};
        pilot.poll();
        // With a countdown of 12 the first poll here leaves 11 and the twelfth leaves 0.
        EXPECT_EQ(pilot.countdown, held - 1 - i);
        EXPECT_TRUE(flagsOf(body) == course);
    }
    pilot.poll();  // the countdown has run out: a new course and a new countdown
    // A poll that merely counted on from 0 would leave -1.
    EXPECT_GE(pilot.countdown, 5);
}

TEST(Pilot, AStandstillPicksANewCourseWhateverTheCountdown)
{
    GBody body(nullptr, nullptr);
    GComputerPilot pilot(nullptr, &body);
    // High enough to hold the course by itself, so only the standstill can cause the new pick.
    pilot.countdown = 30;
    body.position = {4, 5, 6};
    body.previousPosition = {4, 5, 99};  // z does not count
    std::srand(5);
    Flags want = expectedCourse();
    int wantCountdown = std::rand() % 30 + 5;
    std::srand(5);
    pilot.poll();
    EXPECT_TRUE(flagsOf(body) == want);
    EXPECT_EQ(pilot.countdown, wantCountdown);

    body.previousPosition = {4, 5.5f, 6};  // moved: the course holds
    // Flags cleared by hand must stay cleared: a poll that holds the course does not write it
    // again. Fire was left set and stays set.
    body.left = body.right = body.up = body.down = false;
    int before = pilot.countdown;
    pilot.poll();
    EXPECT_EQ(pilot.countdown, before - 1);
    EXPECT_FALSE(body.left || body.right || body.up || body.down);
    EXPECT_TRUE(body.fire);
}

}  // namespace
