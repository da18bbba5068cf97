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

// What the stand-in game has played, and what it shows.
struct Game {
    std::vector<int> frameMs;   // each frame's milliseconds
    std::vector<int> keysDown;
    long             skew = 0;  // added to the digest: a game that differs
    bool             menu = true;
    bool             pilot[2] = {};  // the computer flies side 0's (left) or 1's ship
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
// As the game has it: the left ship's player steers with W A S D, the right one's with the
// arrows, whichever they press, and no keys while the computer flies their ship; in the menu
// each changes only their own ship's choice (o the left, p the right).
int playerKey(int side, int key)
{
    if (game->menu && key == (side == 0 ? KEY_p : KEY_o))
        return -1;
    const int wasd[] = {KEY_w, KEY_a, KEY_s, KEY_d, KEY_LCTRL};
    const int arrows[] = {KEY_UP, KEY_LEFT, KEY_DOWN, KEY_RIGHT, KEY_RCTRL};
    for (int move = 0; move < 5; move++)
        if (key == wasd[move] || key == arrows[move])
            return game->pilot[side] ? -1 : side == 0 ? wasd[move] : arrows[move];
    return key;
}
bool menuShown()
{
    return game->menu;
}
const HFrameSteps steps{takeEvents, update, draw, digest, end, playerKey, menuShown, nullptr};

// Messages to one game, in order; what that game said.
struct Link : HNetLink {
    Link*                            to = nullptr;  // the other game's link
    std::deque<std::vector<uint8_t>> inbox;
    std::vector<std::string>         said;
    bool                             up = true;
    bool                             gone = false;  // the other game has let this one go
    bool                             cut = false;   // nothing comes through for now, as in an
                                                    // outage; the link brings it all later
    int                              lost = 0;      // messages of this type never arrive

    void send(const std::vector<uint8_t>& message) override
    {
        if (up && message[0] != lost)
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
    bool goneIsSealed() const override { return sealedGone; }
    bool sealedGone = true;  // the news that the other has gone is its own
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
    void press(int key, HEventType type = HEventType::KEY_DOWN)
    {
        HEvent event;
        event.type = type;
        event.key = key;
        keys.push_back(event);
    }
    void release(int key) { press(key, HEventType::KEY_UP); }
    void pass(bool seen)
    {
        while (!link.cut && !link.inbox.empty()) {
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

TEST_F(Duel, EachPlayerIsToldWhichShipIsTheirsWhenJoinedAndWheneverTheMenuComesBack)
{
    const std::string left = "You fly the left ship: W A S D or the arrows, and Left or Right Ctrl to fire";
    const std::string right = "You fly the right ship: W A S D or the arrows, and Left or Right Ctrl to fire";
    EXPECT_EQ(std::count(host.link.said.begin(), host.link.said.end(), left), 1);
    EXPECT_EQ(std::count(guest.link.said.begin(), guest.link.said.end(), right), 1);
    host.played.menu = guest.played.menu = false;  // a duel, then the menu again
    steps(5, 16);
    host.played.menu = guest.played.menu = true;
    steps(5, 16);
    EXPECT_EQ(std::count(host.link.said.begin(), host.link.said.end(), left), 2);
    EXPECT_EQ(std::count(guest.link.said.begin(), guest.link.said.end(), right), 2);
    EXPECT_FALSE(host.link.hasSaid("You fly the right")) << "nor the other's";
}

TEST_F(Duel, EachPlayerChangesOnlyTheirOwnShipAndSteersItWithEitherKeys)
{
    host.press(KEY_o);
    host.press(KEY_p);
    guest.press(KEY_o);
    guest.press(KEY_p);
    steps(10, 16);
    std::vector<int> pressed = host.played.keysDown;
    std::sort(pressed.begin(), pressed.end());
    EXPECT_EQ(pressed, (std::vector<int>{KEY_o, KEY_p})) << "the host's o, the guest's p";
    EXPECT_EQ(guest.played.keysDown, host.played.keysDown);

    host.played.menu = guest.played.menu = false;  // in a duel, p pauses for either
    host.played.pilot[1] = guest.played.pilot[1] = true;  // the computer flies the right ship
    host.press(KEY_p);
    guest.press(KEY_UP);  // not the guest's to steer now
    host.press(KEY_DOWN);
    steps(10, 16);
    pressed.assign(host.played.keysDown.begin() + 2, host.played.keysDown.end());
    EXPECT_EQ(pressed, (std::vector<int>{KEY_p, KEY_s})) << "the host's p, its Down as the left ship's S";
    EXPECT_EQ(guest.played.keysDown, host.played.keysDown);
}

TEST_F(Duel, AKeyGoesUpAsWhatItBecameWhenItWentDown)
{
    host.press(KEY_UP);  // the left ship's W
    steps(5, 16);
    host.played.pilot[0] = guest.played.pilot[0] = true;  // now the computer's
    host.release(KEY_UP);
    steps(5, 16);
    EXPECT_EQ(keysHeld()[KEY_w], 0);
    host.pass(true);
    EXPECT_EQ(HGivenFrame::playing ? HGivenFrame::playing->keys[KEY_w] : 0, 0) << "W is up on the host";
}

TEST_F(Duel, ManyKeyChangesAtOnceWaitForTheNextFramesOnBothSides)
{
    // Twenty keys typed in one frame by each player: 40 key changes, beyond a frame's 32.
    std::vector<int> typed[2];
    for (int key = KEY_a + 1; key <= KEY_a + 25; key++)  // letters but a d o p s w
        if (key != KEY_d && key != KEY_o && key != KEY_p && key != KEY_s && key != KEY_w)
            typed[0].push_back(key);
    for (int key = KEY_0; key <= KEY_0 + 9; key++)
        typed[1].push_back(key);
    for (int key = KEY_F1 + 1; key <= KEY_F1 + 10; key++)
        typed[1].push_back(key);
    Side* sides[2] = {&host, &guest};
    for (int side = 0; side < 2; side++) {
        ASSERT_EQ(typed[side].size(), 20u);
        for (int key : typed[side]) {
            sides[side]->press(key);
            sides[side]->release(key);
        }
    }
    steps(20, 16);
    EXPECT_EQ(host.last, HLockstep::Pass::GOING);
    EXPECT_EQ(guest.last, HLockstep::Pass::GOING);
    EXPECT_EQ(guest.played.keysDown, host.played.keysDown);
    for (int side = 0; side < 2; side++) {
        std::vector<int> arrived;
        for (int key : host.played.keysDown)
            if (std::count(typed[side].begin(), typed[side].end(), key))
                arrived.push_back(key);
        EXPECT_EQ(arrived, typed[side]) << "every key of side " << side << ", once and in order";
    }
}

TEST_F(Duel, ALinkSilentForASecondIsSaidAndWaitedForAndBackItIsSteady)
{
    steps(10, 16);
    host.link.cut = guest.link.cut = true;  // three seconds of outage
    steps(190, 16);
    EXPECT_TRUE(host.link.hasSaid("The link to the other game is unsteady; the network duel waits"));
    EXPECT_TRUE(guest.link.hasSaid("The link to the other game is unsteady; the network duel waits"));
    const std::size_t during = host.played.frameMs.size();
    host.link.cut = guest.link.cut = false;
    steps(100, 16);
    EXPECT_EQ(host.last, HLockstep::Pass::GOING);
    EXPECT_EQ(guest.last, HLockstep::Pass::GOING);
    EXPECT_TRUE(host.link.hasSaid("The link is steady again; the network duel goes on"));
    EXPECT_TRUE(guest.link.hasSaid("The link is steady again; the network duel goes on"));
    EXPECT_GT(host.played.frameMs.size(), during);
}

TEST_F(Duel, AGuestThatSendsNoDigestsIsDroppedAsAStranger)
{
    guest.link.lost = static_cast<int>(HNetType::DIGEST);
    steps(60 + NET_MAX_AHEAD + 60, 16);
    EXPECT_EQ(host.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(host.link.hasSaid("The other game sent what a network duel does not")) << host.link.said.back();
}

TEST_F(Duel, NewsOfAnEndThatAnyoneCouldForgeIsWaitedOutAsSilence)
{
    host.link.sealedGone = false;
    steps(10, 16);
    host.lockstep.lost();  // the guest's address said goodbye, without the guest's own word
    steps(300, 16);
    EXPECT_EQ(host.last, HLockstep::Pass::GOING) << "five seconds on, the duel waits";
    EXPECT_TRUE(host.link.hasSaid("The link to the other game is unsteady; the network duel waits"));
    steps(400, 16);
    EXPECT_EQ(host.last, HLockstep::Pass::ALONE);
    EXPECT_TRUE(host.link.hasSaid("The other game is silent")) << host.link.said.back();
}

TEST_F(Duel, AHostThatStandsStillForSecondsIsGoneForTheGuestAndItsGuestForIt)
{
    steps(10, 16);
    for (int ms = 0; ms <= NET_SILENCE_MS; ms += 16) {  // the host's machine stands still (a suspended laptop)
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

TEST(NetMessage, ManyFramesOfManyKeysGoInAsManyMessagesAsTheyNeed)
{
    HNetFrame full;
    full.ms = 16;
    for (int key = 0; key < static_cast<int>(NET_MAX_KEYS); key++)
        full.keys.push_back({KEY_a + key % 26, key % 2 == 0});
    const std::vector<HNetFrame> frames(NET_MAX_AHEAD, full);
    HNetMessage message;
    message.type = HNetType::INPUTS;
    message.first = 1;
    for (std::size_t sent = 0; sent < frames.size();) {
        const std::size_t count = framesThatFit(frames, sent);
        ASSERT_GT(count, 0u);
        message.frames.assign(frames.begin() + static_cast<long>(sent), frames.begin() + static_cast<long>(sent + count));
        const std::vector<uint8_t> bytes = encodeMessage(message);
        ASSERT_FALSE(bytes.empty()) << "frames from " << sent;
        EXPECT_LE(bytes.size(), NET_MAX_MESSAGE);
        message.frames.push_back(full);
        EXPECT_TRUE(sent + count == frames.size() || encodeMessage(message).empty()) << "no more than fit";
        sent += count;
    }
    message.frames.assign(1, full);
    message.frames[0].keys.push_back({KEY_a, true});
    EXPECT_TRUE(encodeMessage(message).empty()) << "a frame holds at most NET_MAX_KEYS";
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
