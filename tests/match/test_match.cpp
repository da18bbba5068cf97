// SPDX-License-Identifier: GPL-3.0-or-later
// The duel screen, driven through the application as the main loop drives it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/happlication.h"
#include "assets/htexturestore.h"
#include "match/gcomputerpilot.h"
#include "match/gengine.h"
#include "match/gkeyboardarrows.h"
#include "match/gkeyboardwasd.h"
#include "match/gprojectile.h"
#include "match/gship.h"
#include "match/gview.h"
#include "platform/hkeys.h"
#include "screens/mmenu.h"
#include "screens/mvictory.h"
#include "support/countedbody.h"
#include "support/glcontext.h"
#include "support/sdlwindow.h"
#include "support/tempdir.h"

namespace {

// Drives the duel screen through HApplication: its start, ticks, pause, keys, end, drawing and
// teardown. The fixture enters the data folder and switches to a match whose ships have no
// controller, so nothing moves them but the test. The first update after a switch is skipped,
// which is why many tests spend a short one before they measure time. A switch also replaces the
// current screen, so a match pointer taken before it must be fetched again.
constexpr ControlType NO_CONTROL = 9;  // ships that only move when a test moves them

class Match : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        into = new ScopedChdir(VALDRUN_DATA_DIR);
        app = new HApplication;
        app->switchToMatch(NO_CONTROL, NO_CONTROL);
    }
    void TearDown() override
    {
        delete app;
        delete into;
    }
    // Looks the screen up on every call and gives null when the current one is not a match.
    GEngine* match() { return dynamic_cast<GEngine*>(app->current); }

    ScopedChdir*  into = nullptr;
    HApplication* app = nullptr;
};

TEST_F(Match, StartsWithBothShipsInPlaceFacingLeftThenTheLeftShipTurns)
{
    GEngine* m = match();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->liveCount, 3);
    EXPECT_EQ(m->deadCount, 0);
    EXPECT_FALSE(m->paused);
    GShip* right = m->rightShip();
    GShip* left = m->leftShip();
    EXPECT_EQ(right->position.x, 20.0f);
    EXPECT_EQ(right->position.y, -18.0f);
    EXPECT_EQ(right->position.z, -50.0f);
    EXPECT_EQ(left->position.x, -20.0f);
    EXPECT_EQ(left->position.y, 18.0f);
    EXPECT_EQ(right->rotation.y, 0.0f);
    EXPECT_EQ(left->rotation.y, 0.0f);
    EXPECT_EQ(right->controller, nullptr);
    app->update(16);  // skipped after the switch
    EXPECT_EQ(left->rotation.y, 0.0f);
    app->update(26);  // both ships tick once
    EXPECT_EQ(right->rotation.y, FACING_LEFT);
    EXPECT_EQ(left->rotation.y, FACING_RIGHT);
    EXPECT_EQ(left->displayedYaw, 0.0f);  // the facing came after this update's tick
    app->update(26);
    // The shown yaw follows the facing step by step: this tick takes it from 0 to 10, not straight
    // to the facing.
    EXPECT_EQ(left->displayedYaw, 10.0f);
}

TEST_F(Match, MenuChoicesBecomeControllers)
{
    ScopedChdir again(VALDRUN_DATA_DIR);
    // The left ship's type comes first, so WASD goes to the left ship and the arrows to the right
    // one.
    app->switchToMatch(CONTROL_WASD, CONTROL_ARROWS);
    GEngine* m = match();
    EXPECT_NE(dynamic_cast<GKeyboardArrows*>(m->rightShip()->controller), nullptr);
    EXPECT_NE(dynamic_cast<GKeyboardWasd*>(m->leftShip()->controller), nullptr);
    app->switchToMatch(CONTROL_COMPUTER, CONTROL_COMPUTER);
    m = match();
    EXPECT_NE(dynamic_cast<GComputerPilot*>(m->rightShip()->controller), nullptr);
    EXPECT_NE(dynamic_cast<GComputerPilot*>(m->leftShip()->controller), nullptr);
}

TEST_F(Match, FacingsSwapWhenTheShipsPassAndEqualXFavoursTheLeftShip)
{
    GEngine* m = match();
    // The right ship stands at x 20, so at 21 the left ship has passed it.
    m->leftShip()->position.x = 21.0f;
    m->postUpdate();
    EXPECT_EQ(m->rightShip()->rotation.y, FACING_RIGHT);
    EXPECT_EQ(m->leftShip()->rotation.y, FACING_LEFT);
    // At equal x the left ship counts as the one further right, so it faces left.
    m->leftShip()->position.x = m->rightShip()->position.x;
    m->postUpdate();
    EXPECT_EQ(m->leftShip()->rotation.y, FACING_LEFT);
    EXPECT_EQ(m->rightShip()->rotation.y, FACING_RIGHT);
}

TEST_F(Match, PauseFreezesEverythingAndDropsTheTime)
{
    GEngine* m = match();
    app->update(1);
    // No controller polls this ship, so a flag set by hand stays set until the ship ticks.
    m->rightShip()->left = true;
    app->keyDown(KEY_p);
    float x = m->rightShip()->position.x;
    int bucket = m->scheduler.currentBucket;
    // Far more than a tick's worth. If this time were kept, the 25 ms after the pause would
    // already move the ship; as it is dropped, the move comes only when 25 + 1 makes 26.
    app->update(500);
    EXPECT_EQ(m->rightShip()->position.x, x);
    EXPECT_EQ(m->scheduler.currentBucket, bucket);
    app->keyDown(KEY_p);
    app->update(25);  // the right ship is due 26 ms after the start: not yet
    EXPECT_EQ(m->rightShip()->position.x, x);
    app->update(1);
    EXPECT_LT(m->rightShip()->position.x, x);
}

// Two players on one keyboard: keys held on both sides at once reach both ships in the same
// update, as the keys held are all in one array.
TEST_F(Match, KeysHeldOnBothSidesMoveAndFireBothShipsInTheSameUpdate)
{
    // Replaces the fixture's match, whose ships have no controller to read the keys.
    app->switchToMatch(CONTROL_WASD, CONTROL_ARROWS);
    app->update(1);  // skipped after the switch
    GEngine* m = match();
    const HKey keys[] = {KEY_DOWN, KEY_RCTRL, KEY_s, KEY_LCTRL};
    for (HKey key : keys)
        holdKey(key, true);
    const float rightY = m->rightShip()->position.y;
    const float leftY = m->leftShip()->position.y;
    app->update(SHIP_PERIOD_MS + 1);  // one tick of each ship
    for (HKey key : keys)
        holdKey(key, false);
    EXPECT_LT(m->rightShip()->position.y, rightY);
    EXPECT_LT(m->leftShip()->position.y, leftY);
    int rightShots = 0;
    int leftShots = 0;
    for (int i = 0; i < m->liveCount; ++i) {
        if (auto* shot = dynamic_cast<GProjectile*>(m->live[i])) {
            // Each comparison adds 0 or 1, so a shot is counted for the ship that owns it.
            rightShots += shot->owner == m->rightShip();
            leftShots += shot->owner == m->leftShip();
        }
    }
    EXPECT_EQ(rightShots, 1);
    EXPECT_EQ(leftShots, 1);
}

TEST_F(Match, EscapeReturnsToTheMenuEvenWhilePaused)
{
    app->keyDown(KEY_p);
    app->keyDown(KEY_ESCAPE);
    EXPECT_NE(dynamic_cast<MMenu*>(app->current), nullptr);
}

// Hit points given to each ship and the picture expected; the picture is null where the match goes
// on.
struct EndCase {
    int         right;
    int         left;
    bool        ends;
    const char* picture;
};

TEST_F(Match, TheUpdateThatEmptiesAShipEndsTheMatchWithItsRecord)
{
    const EndCase cases[] = {
        {0, 35, true, "won_l.jpg"},
        {35, 0, true, "won_r.jpg"},
        {0, 0, true, "remiza.jpg"},
        {-5, -10, true, "remiza.jpg"},
        {1, 1, false, nullptr},
    };
    for (const EndCase& c : cases) {
        // Every case needs a match of its own, since the one before may have ended and been
        // released.
        app->switchToMatch(NO_CONTROL, NO_CONTROL);
        app->update(1);
        GEngine* m = match();
        m->rightShip()->hitPoints = c.right;
        m->leftShip()->hitPoints = c.left;
        app->update(1);
        auto* victory = dynamic_cast<MVictory*>(app->current);
        ASSERT_EQ(victory != nullptr, c.ends) << c.right << " / " << c.left;
        EXPECT_EQ(app->retired, nullptr) << "the finished match is released after its update";
        if (!victory)
            continue;
        EXPECT_TRUE(victory->result.valid);
        // The record keeps the points as they were, below zero too: -5 and -10 stay so and still
        // make a draw, though one is lower.
        EXPECT_EQ(victory->result.rightHitPoints, c.right);
        EXPECT_EQ(victory->result.leftHitPoints, c.left);
        EXPECT_STREQ(victoryPicture(victory->result), c.picture);
    }
}

TEST_F(Match, TeardownDestroysEveryLiveObjectKilledOrNot)
{
    int deletions = 0;
    GEngine* m = match();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m->addObject(new CountedBody(m, &deletions)));
    // Slots 0 to 2 hold what the match starts with, so 4 is the second of the three added here.
    m->live[4]->kill();  // the dead list is not looked at
    delete app;
    // TearDown deletes app again, which does nothing on null.
    app = nullptr;
    // The killed body is neither missed nor deleted twice.
    EXPECT_EQ(deletions, 3);
}

struct BarCase {
    int    hitPoints;
    double x;
};

TEST(LifeBar, SlidesOutwardWithEveryLostPoint)
{
    // Each lost point moves the bar by about 0.1996, so 50 lost points take it from 3.0 to 12.98.
    // The bar does not stop at zero: -5 lies five more steps out.
    const BarCase cases[] = {{100, 3.0}, {50, 12.98003992}, {0, 22.96007984}, {-5, 23.95808383}};
    for (const BarCase& c : cases)
        EXPECT_NEAR(rightLifeBarX(c.hitPoints), c.x, 1e-7) << c.hitPoints;
}

TEST_F(Match, DrawsTheWholeSceneWithoutAGlError)
{
    app->draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The backdrop stands at the far end of the view; it must cover the corners, not be clipped.
TEST_F(Match, TheBackdropFillsTheWholeView)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    match()->draw();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Patches of 20 by 20 pixels, 2 in from the edges, hence the 22: in a view 640 wide the right
    // one covers x 618 to 637.
    const int corners[4][2] = {{2, 2}, {viewport[2] - 22, 2}, {2, viewport[3] - 22},
                               {viewport[2] - 22, viewport[3] - 22}};
    for (const auto& corner : corners) {
        unsigned char patch[20 * 20 * 3];
        // Rows are written without padding, so they fill the patch array exactly.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(corner[0], corner[1], 20, 20, GL_RGB, GL_UNSIGNED_BYTE, patch);
        long sum = 0;
        for (unsigned char channel : patch)
            sum += channel;
        // The patch has 1200 channels, so they must average more than 1; a corner left black sums
        // to 0.
        EXPECT_GT(sum, 20 * 20 * 3) << "corner " << corner[0] << ", " << corner[1];
    }
}

TEST_F(Match, HoursOfPlayKeepTheTextureStoreSteady)
{
    app->switchToMenu();
    // Counted in the menu, where every round ends too, so the two counts compare like with like.
    int held = textureStore.textureCount();
    for (int round = 0; round < 40; ++round) {
        app->switchToMatch(CONTROL_COMPUTER, CONTROL_COMPUTER);
        app->update(1);
        app->update(300);
        // A made-up result leads to the victory screen without playing the duel to its end.
        GResult result;
        result.valid = true;
        app->switchToVictory(&result);
        app->update(1);
        app->switchToMenu();
    }
    // A single texture left behind per round would show as 40 too many.
    EXPECT_EQ(textureStore.textureCount(), held);
}

}  // namespace
