// SPDX-License-Identifier: GPL-3.0-or-later
// What a duel tells its listener: shots, hits, the ships' bounce, a ship running low and the
// end, each stamped with its frame and its order in the frame, and nothing of the duel changed
// by the telling.
#include <gtest/gtest.h>

#include <vector>

#include "app/happlication.h"
#include "match/gengine.h"
#include "match/gship.h"
#include "platform/hkeys.h"
#include "support/glcontext.h"
#include "support/sdlwindow.h"
#include "support/tempdir.h"

namespace {

// Plays short duels through HApplication and checks the events that the match reports. The fixture
// builds the application in the data folder; start then switches to a match, spends the update
// that is skipped after a switch, and only then attaches the listener. Each test sets keys,
// positions or hit points, steps the time with update, and reads the events in the order they
// came.
constexpr ControlType NO_CONTROL = 9;  // ships that only move when a test moves them

// Keeps a copy of each event, so the record can still be read once the match that sent it has
// ended.
struct Heard : GDuelListener {
    std::vector<GDuelEvent> events;
    void heard(const GDuelEvent& event) override { events.push_back(event); }
    int count(GDuelEventKind kind) const
    {
        int n = 0;
        for (const GDuelEvent& event : events)
            n += event.kind == kind;
        return n;
    }
};

class DuelReport : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        into = new ScopedChdir(VALDRUN_DATA_DIR);
        // Built after the data folder is entered and deleted before it is left, so the application
        // lives wholly inside it.
        app = new HApplication;
    }
    void TearDown() override
    {
        delete app;
        delete into;
    }
    GEngine* start(ControlType left, ControlType right)
    {
        app->switchToMatch(left, right);
        app->update(1);  // skipped after the switch
        auto* match = dynamic_cast<GEngine*>(app->current);
        // The listener is a member of the fixture and TearDown deletes the application first, so
        // it outlives the match.
        match->report.listener = &heard;
        return match;
    }

    ScopedChdir*  into = nullptr;
    HApplication* app = nullptr;
    Heard         heard;
};

TEST_F(DuelReport, BothTriggersInOneFrameAreTwoShotsInOrderOfTheirTicks)
{
    GEngine* match = start(CONTROL_WASD, CONTROL_ARROWS);
    holdKey(KEY_LCTRL, true);
    holdKey(KEY_RCTRL, true);
    // One millisecond past the period, enough for one tick of each ship.
    app->update(SHIP_PERIOD_MS + 1);
    holdKey(KEY_LCTRL, false);
    holdKey(KEY_RCTRL, false);
    ASSERT_EQ(heard.events.size(), 2u);
    // In the order the wheel ticks the ships: the left one, scheduled last, first.
    const GDuelEvent& first = heard.events[0];
    const GDuelEvent& second = heard.events[1];
    EXPECT_EQ(first.kind, GDuelEventKind::SHOT);
    EXPECT_EQ(second.kind, GDuelEventKind::SHOT);
    EXPECT_EQ(first.side, GDuelSide::LEFT);
    EXPECT_EQ(second.side, GDuelSide::RIGHT);
    EXPECT_EQ(first.frame, match->report.frame);
    EXPECT_EQ(second.frame, first.frame);
    // The order counts from 0 within a frame, so it tells apart two events with the same frame
    // number.
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(second.order, 1);
    EXPECT_FLOAT_EQ(first.x, match->leftShip()->position.x);
    EXPECT_FLOAT_EQ(second.x, match->rightShip()->position.x);
}

TEST_F(DuelReport, HitsOnAShipAndItsLowPointOnceThenTheEnd)
{
    GEngine* match = start(CONTROL_WASD, NO_CONTROL);
    GShip* left = match->leftShip();
    GShip* right = match->rightShip();
    left->position.y = right->position.y;  // in the line of fire
    // Two hits of 5 above the low mark: the second hit reports LOW, and the sixth empties the ship
    // and is still counted as a HIT.
    right->hitPoints = LOW_HIT_POINTS + 2 * 5;
    holdKey(KEY_LCTRL, true);
    // At most four seconds of play. Once the duel ends the match is no longer current, so its
    // pointer is only compared here and the checks below read the record.
    for (int i = 0; i < 400 && match == app->current; ++i)
        app->update(10);
    holdKey(KEY_LCTRL, false);

    // 30, 25, 20 (low), 15, 10, 5, 0 (the end).
    EXPECT_EQ(heard.count(GDuelEventKind::HIT), 6);
    EXPECT_EQ(heard.count(GDuelEventKind::LOW), 1);
    ASSERT_EQ(heard.count(GDuelEventKind::END), 1);
    const GDuelEvent& end = heard.events.back();
    EXPECT_EQ(end.kind, GDuelEventKind::END);
    EXPECT_EQ(end.side, GDuelSide::RIGHT);
    int lastFrame = 0;
    for (const GDuelEvent& event : heard.events) {
        EXPECT_GE(event.frame, lastFrame);
        lastFrame = event.frame;
        if (event.kind == GDuelEventKind::HIT || event.kind == GDuelEventKind::LOW) {
            EXPECT_EQ(event.side, GDuelSide::RIGHT);
        }
    }
}

TEST_F(DuelReport, ShipsDrivenTogetherBounceAndAPausedFrameIsNoFrame)
{
    GEngine* match = start(NO_CONTROL, NO_CONTROL);
    GShip* left = match->leftShip();
    GShip* right = match->rightShip();
    left->position = {-3.0f, 0.0f, -50.0f};
    right->position = {3.0f, 0.0f, -50.0f};
    left->velocity.x = 1.0f;
    right->velocity.x = -1.0f;
    for (int i = 0; i < 10; ++i)
        app->update(SHIP_PERIOD_MS + 1);
    ASSERT_GE(heard.count(GDuelEventKind::BOUNCE), 1);
    // Neither ship has a controller to fire, so the bounce comes first, as one event for both
    // ships and not one for each.
    EXPECT_EQ(heard.events[0].side, GDuelSide::BOTH);

    const int frame = match->report.frame;
    app->keyDown(KEY_p);
    app->update(SHIP_PERIOD_MS + 1);
    EXPECT_EQ(match->report.frame, frame);
}

TEST_F(DuelReport, BothShipsDownInOneFrameEndTheDuelForBoth)
{
    GEngine* match = start(NO_CONTROL, NO_CONTROL);
    // Zero and below zero both count as down, and the two ships share a single END.
    match->leftShip()->hitPoints = 0;
    match->rightShip()->hitPoints = -5;
    app->update(1);
    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0].kind, GDuelEventKind::END);
    EXPECT_EQ(heard.events[0].side, GDuelSide::BOTH);
}

}  // namespace
