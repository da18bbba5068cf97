// SPDX-License-Identifier: GPL-3.0-or-later
// The network duel's lockstep between two games in one process: a host and a guest joined by a
// link of the test's own, on a clock of the test's own, each with a keyboard of the test's own
// (the platform's events), playing a stand-in for the game that counts its frames, time and
// keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/lockstep/hlockstep.h"

namespace {

uint32_t now = 1000;
uint32_t testClock()
{
    return now;
}

std::deque<HEvent>* keyboard = nullptr;  // the keyboard of the game whose pass runs
unsigned char       noKeys[KEY_COUNT] = {};

// What the stand-in game has played.
struct Game {
    std::vector<int> frameMs;   // each frame's milliseconds
    std::vector<int> keysDown;
    long             skew = 0;  // added to the digest: a game that differs
};
Game* game = nullptr;

bool takeEvents()
{
    HEvent event;
    while (nextEvent(event))
        if (event.type == HEventType::KEY_DOWN)
            game->keysDown.push_back(event.key);
    return true;
}
void update(int ms)
{
    game->frameMs.push_back(ms);
}
void draw() {}
uint64_t digest()
{
    uint64_t sum = static_cast<uint64_t>(game->skew);
    for (int ms : game->frameMs)
        sum = sum * 31 + static_cast<uint64_t>(ms);
    return sum;
}
int end()
{
    return 0;
}
const HFrameSteps steps{takeEvents, update, draw, digest, end};

// Messages to one game, in order; what that game said.
struct Link : HNetLink {
    Link*                            to = nullptr;  // the other game's link
    std::deque<std::vector<uint8_t>> inbox;
    std::vector<std::string>         said;
    bool                             up = true;
    bool                             gone = false;  // the other game has let this one go

    void send(const std::vector<uint8_t>& message) override
    {
        if (up)
            to->inbox.push_back(message);
    }
    void release() override { letGo(); }
    void drop() override { letGo(); }
    void letGo()
    {
        up = false;
        to->gone = true;
    }
    void say(const std::string& sentence) override { said.push_back(sentence); }
    bool hasSaid(const std::string& start) const
    {
        return std::any_of(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    }
};

struct Side {
    Link               link;
    Game               played;
    std::deque<HEvent> keys;
    HLockstep          lockstep;
    HLockstep::Pass    last = HLockstep::Pass::GOING;

    explicit Side(bool host) : lockstep(host, link, testClock, host ? "here" : "there") {}
    void press(int key)
    {
        HEvent event;
        event.type = HEventType::KEY_DOWN;
        event.key = key;
        keys.push_back(event);
    }
    void pass(bool seen)
    {
        while (!link.inbox.empty()) {
            const std::vector<uint8_t> message = link.inbox.front();
            link.inbox.pop_front();
            lockstep.received(message.data(), message.size());
        }
        if (link.gone) {
            link.gone = false;
            lockstep.lost();
        }
        if (last != HLockstep::Pass::GOING)
            return;
        keyboard = &keys;
        game = &played;
        last = lockstep.pass(steps, seen);
    }
};

struct Duel : testing::Test {
    Side host{true}, guest{false};

    void SetUp() override
    {
        host.link.to = &guest.link;
        guest.link.to = &host.link;
        host.lockstep.connected();
        guest.lockstep.connected();  // says HELLO
        step(1);
        step(1);
        ASSERT_TRUE(host.link.hasSaid("The other player has joined")) << host.link.said.size();
    }
    // ms of the clock, then a pass of each game.
    void step(int ms, bool hostSeen = true, bool guestSeen = true)
    {
        now += static_cast<uint32_t>(ms);
        host.pass(hostSeen);
        guest.pass(guestSeen);
    }
    void steps(int count, int ms, bool hostSeen = true, bool guestSeen = true)
    {
        for (int i = 0; i < count; i++)
            step(ms, hostSeen, guestSeen);
    }
};

// The frames both games have played, the same.
void expectSameFrames(const Game& a, const Game& b)
{
    const std::size_t both = std::min(a.frameMs.size(), b.frameMs.size());
    EXPECT_TRUE(std::equal(a.frameMs.begin(), a.frameMs.begin() + static_cast<long>(both), b.frameMs.begin()));
    EXPECT_LE(std::max(a.frameMs.size(), b.frameMs.size()) - both, 2u) << "one game is frames behind";
}

TEST_F(Duel, BothGamesPlayTheSameFramesAndEachPlayerFliesTheirOwnShip)
{
    host.press(KEY_UP);    // the host's keys are W A S D, whichever it presses
    guest.press(KEY_w);    // the guest's the arrows
    guest.press(KEY_F1);   // stays on its machine
    steps(200, 16);
    EXPECT_GT(guest.played.frameMs.size(), 150u);
    expectSameFrames(host.played, guest.played);
    // The same keys in the same frames on both, each player's on their own side; F1 on its own.
    std::vector<int> guestDuelKeys = guest.played.keysDown;
    guestDuelKeys.erase(std::remove(guestDuelKeys.begin(), guestDuelKeys.end(), KEY_F1), guestDuelKeys.end());
    EXPECT_EQ(host.played.keysDown, guestDuelKeys);
    std::vector<int> keys = host.played.keysDown;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{KEY_w, KEY_UP}));
    EXPECT_EQ(guest.played.keysDown.size(), 3u);
}

TEST_F(Duel, AHostThatStandsStillForSecondsIsGoneForTheGuestAndItsGuestForIt)
{
    steps(10, 16);
    for (int ms = 0; ms < 3000; ms += 16) {  // the host's machine stands still (a suspended laptop)
        now += 16;
        guest.pass(true);
    }
    steps(3, 16);
    EXPECT_EQ(guest.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(guest.link.hasSaid("The other game is silent")) << guest.link.said.back();
    EXPECT_EQ(host.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(host.link.hasSaid("The other game is silent")) << host.link.said.back();
}

TEST_F(Duel, GamesThatDifferStopBothWithStatusOne)
{
    steps(30, 16);
    guest.played.skew = 1;
    steps(100, 16);
    ASSERT_EQ(host.last, HLockstep::Pass::OVER);
    EXPECT_EQ(host.lockstep.status, 1);
    EXPECT_TRUE(host.link.hasSaid("The two games differ at frame 60")) << host.link.said.back();
    ASSERT_EQ(guest.last, HLockstep::Pass::OVER);
    EXPECT_EQ(guest.lockstep.status, 1);
    EXPECT_TRUE(guest.link.hasSaid("The two games differ; the network duel stops"));
}

TEST_F(Duel, AGameOutOfSightIsWaitedForAndAfterThirtySecondsMayBeLeft)
{
    steps(10, 16);
    const std::size_t before = host.played.frameMs.size();
    steps(100, 16, true, false);  // the guest's window iconified: 1.6 s
    EXPECT_TRUE(host.link.hasSaid("The other player's game is out of sight; the network duel waits"));
    EXPECT_LE(host.played.frameMs.size(), before + 3) << "the time waits, but for the frames under way";
    host.press(KEY_ESCAPE);
    steps(3, 16, true, false);
    EXPECT_EQ(host.last, HLockstep::Pass::GOING) << "Escape before 30 s is the duel's";
    EXPECT_FALSE(host.link.hasSaid("You have left"));
    EXPECT_EQ(guest.played.keysDown, std::vector<int>{KEY_ESCAPE});

    steps(10, 16);  // back
    EXPECT_TRUE(host.link.hasSaid("The other player is back; the network duel goes on"));
    steps(2000, 16, true, false);  // 32 s away
    EXPECT_TRUE(host.link.hasSaid("The other player has been away for 30 seconds; Escape leaves the network duel"));
    host.press(KEY_ESCAPE);
    step(16, true, false);
    EXPECT_EQ(host.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(host.link.hasSaid("You have left the network duel; the game goes on at one keyboard"));
    steps(5, 16);
    EXPECT_EQ(guest.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(guest.link.hasSaid("The other player has left the network duel"));
}

}  // namespace

// The platform's events, as the test's keyboards and the lockstep's frames give them.
bool nextEvent(HEvent& event)
{
    if (HGivenFrame::playing)
        return HGivenFrame::playing->take(event);
    if (!keyboard || keyboard->empty())
        return false;
    event = keyboard->front();
    keyboard->pop_front();
    return true;
}

const unsigned char* keysHeld()
{
    return HGivenFrame::playing ? HGivenFrame::playing->keys : noKeys;
}
