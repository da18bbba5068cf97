// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: skipped updates after switches, time scaling, ownership.
#include <gtest/gtest.h>

#include <vector>

#include "app/happlication.h"
#include "match/gresult.h"
#include "platform/hkeys.h"
#include "support/glcontext.h"

namespace {

// A screen that records what reaches it.
class RecordingScreen : public MScreen {
public:
    // The flag is optional and belongs to the test: it has to outlive the screen, because the
    // destructor writes through it.
    explicit RecordingScreen(bool* deletedFlag = nullptr) : deletedFlag(deletedFlag) {}
    ~RecordingScreen() override
    {
        if (deletedFlag)
            *deletedFlag = true;
    }
    void update(int ms) override { updates.push_back(ms); }
    void keyDown(int key) override { keysDown.push_back(key); }
    void keyUp(int key) override { keysUp.push_back(key); }

    bool*            deletedFlag;
    std::vector<int> updates;
    std::vector<int> keysDown;
    std::vector<int> keysUp;
};

TEST(Application, UpdateAfterASwitchIsSkippedAndTheNextGetsOnePass)
{
    HApplication app;
    auto* screen = new RecordingScreen;
    app.current = screen;
    // Assigning current directly goes through no switch, so the test raises the flag by hand.
    app.justSwitched = true;
    app.update(40);
    EXPECT_TRUE(screen->updates.empty());
    EXPECT_FALSE(app.justSwitched);
    app.update(3);
    app.update(1);
    // The skipped 40 ms are dropped, not carried over: the next update still delivers 3, not 43.
    EXPECT_EQ(screen->updates, (std::vector<int>{3, 1}));
}

TEST(Application, EverySwitchSkipsTheNextUpdate)
{
    ensureGlContext();
    HApplication app;
    app.switchToMenu();
    EXPECT_TRUE(app.justSwitched);
    ASSERT_NE(app.current, nullptr);
    // Uses up the flag raised by the menu switch, so that the one seen after switchToMatch can
    // only come from that second switch.
    app.update(5);
    EXPECT_FALSE(app.justSwitched);
    app.switchToMatch(CONTROL_COMPUTER, CONTROL_COMPUTER);
    EXPECT_TRUE(app.justSwitched);
    app.update(5);
    EXPECT_FALSE(app.justSwitched);
}

struct ScaleCase {
    int    ms;
    double scale;
    int    expected;
};

// The product of ms and scale loses its fraction toward zero: 5 at 0.5 is 2.5 and arrives as 2,
// while 5 at -0.5 is -2.5 and arrives as -2, where rounding down would give -3. A product that
// truncates to 0, as 1 at 0.99 does, must still reach the screen as one update.
TEST(Application, TimeScaleTruncatesTowardZero)
{
    const ScaleCase cases[] = {
        {7, 1.0, 7}, {5, 0.5, 2}, {3, 0.9, 2}, {5, -0.5, -2}, {1000, 1.5, 1500}, {1, 0.99, 0},
    };
    for (const ScaleCase& c : cases) {
        // A fresh application and screen for each case keep the recorded updates down to the
        // single one under test.
        HApplication app;
        auto* screen = new RecordingScreen;
        app.current = screen;
        app.timeScale = c.scale;
        app.update(c.ms);
        // Asserted rather than expected, because the next line indexes the vector and must not run
        // on an empty one.
        ASSERT_EQ(screen->updates.size(), 1u);
        EXPECT_EQ(screen->updates[0], c.expected) << c.ms << " ms at scale " << c.scale;
    }
}

TEST(Application, KeysGoToTheCurrentScreen)
{
    HApplication app;
    app.keyDown(KEY_RETURN);  // no screen yet: nothing happens
    auto* screen = new RecordingScreen;
    app.current = screen;
    app.keyDown(KEY_p);
    app.keyUp(KEY_F1);
    EXPECT_EQ(screen->keysDown, std::vector<int>{KEY_p});
    EXPECT_EQ(screen->keysUp, std::vector<int>{KEY_F1});
}

TEST(Application, DeletingTheApplicationDeletesTheCurrentScreen)
{
    bool deleted = false;
    // Allocated on the heap so that the destructor runs before the check, while the flag it
    // reports through is still in scope.
    auto* app = new HApplication;
    app->current = new RecordingScreen(&deleted);
    delete app;
    EXPECT_TRUE(deleted);
}

TEST(Application, QuitClearsRunning)
{
    HApplication app;
    EXPECT_TRUE(app.running);
    app.quit();
    EXPECT_FALSE(app.running);
}

// A screen that ends itself from inside its update, as a finished match does, and keeps
// working on its own state afterwards.
class EndingScreen : public MScreen {
public:
    // Both flags live in the test, since the screen itself is gone by the time they are read.
    EndingScreen(HApplication* app, bool* deleted, bool* deletedInsideUpdate)
        : app(app), deleted(deleted), deletedInsideUpdate(deletedInsideUpdate) {}
    ~EndingScreen() override { *deleted = true; }
    void update(int) override
    {
        GResult result;
        result.valid = true;
        result.leftHitPoints = 35;
        // The switch is made while this screen's own update is still on the call stack, so the
        // screen must survive until that update returns; the flag copied next records whether it
        // did.
        app->switchToVictory(&result);
        *deletedInsideUpdate = *deleted;
        ++ticksAfterSwitch;  // touches our own state, as the match's purge does
    }

    HApplication* app;
    bool*         deleted;
    bool*         deletedInsideUpdate;
    int           ticksAfterSwitch = 0;
};

TEST(Application, SwitchToVictoryReleasesTheMatchOnceItsUpdateHasReturned)
{
    ensureGlContext();
    bool deleted = false;
    // Starts out true so that the later check also fails if the screen's update never ran and
    // never wrote it.
    bool deletedInsideUpdate = true;
    HApplication app;
    auto* ending = new EndingScreen(&app, &deleted, &deletedInsideUpdate);
    app.current = ending;
    app.update(16);
    EXPECT_FALSE(deletedInsideUpdate);
    EXPECT_TRUE(deleted);
    EXPECT_NE(app.current, nullptr);
    EXPECT_EQ(app.retired, nullptr);
    // The flag raised inside the update is still set once that update ends, so it is the following
    // update that gets skipped.
    EXPECT_TRUE(app.justSwitched);
}

}  // namespace
