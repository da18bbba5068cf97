// SPDX-License-Identifier: GPL-3.0-or-later
// Gamepads on the desktop without a pad: what a pad's buttons, stick and hat hold in each
// layout, and the keys the game takes from joystick events pushed into SDL's queue, as either
// SDL 1.2 library hands them on (tests/platform/desktop/test_pads.sh runs this program on the
// classic library too).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/hpads.h"
#include "platform/hevents.h"

namespace {

std::vector<int> keysOf(const HKeySet& keys)
{
    std::vector<int> list;
    for (int key = 0; key < KEY_COUNT; key++)
        if (keys[key])
            list.push_back(key);
    return list;
}

uint32_t button(int number) { return uint32_t{1} << number; }

struct PadCase {
    const char*      what;
    HPadLayout       layout;
    HPadState        state;
    std::vector<int> left;   // the keys held for the left ship's player (W A S D)
    std::vector<int> right;  // and the right one's (the arrows)
};

const PadCase PAD_CASES[] = {
    {"at rest", HPadLayout::STANDARD, {}, {}, {}},
    {"standard A fires", HPadLayout::STANDARD, {button(0)}, {KEY_LCTRL}, {KEY_RCTRL}},
    {"standard B, Start", HPadLayout::STANDARD, {button(1) | button(6)}, {KEY_RETURN, KEY_ESCAPE},
     {KEY_RETURN, KEY_ESCAPE}},
    {"standard shoulders", HPadLayout::STANDARD, {button(9) | button(10)}, {KEY_o, KEY_p}, {KEY_o, KEY_p}},
    {"standard cross", HPadLayout::STANDARD, {button(11) | button(13)}, {KEY_a, KEY_w}, {KEY_UP, KEY_LEFT}},
    {"standard cross down right", HPadLayout::STANDARD, {button(12) | button(14)}, {KEY_d, KEY_s},
     {KEY_DOWN, KEY_RIGHT}},
    {"standard back and guide do nothing", HPadLayout::STANDARD, {button(4) | button(5) | button(7)}, {}, {}},
    {"common bottom fires", HPadLayout::COMMON, {button(0)}, {KEY_LCTRL}, {KEY_RCTRL}},
    {"common right, Start", HPadLayout::COMMON, {button(1) | button(7)}, {KEY_RETURN, KEY_ESCAPE},
     {KEY_RETURN, KEY_ESCAPE}},
    {"common shoulders", HPadLayout::COMMON, {button(4) | button(5)}, {KEY_o, KEY_p}, {KEY_o, KEY_p}},
    {"common 2, 3, 6 do nothing", HPadLayout::COMMON, {button(2) | button(3) | button(6)}, {}, {}},
    {"stick in its dead zone", HPadLayout::COMMON, {0, 16384, -16384}, {}, {}},
    {"stick past it", HPadLayout::COMMON, {0, 16385, -16385}, {KEY_d, KEY_w}, {KEY_UP, KEY_RIGHT}},
    {"stick at its ends", HPadLayout::STANDARD, {0, -32768, 32767}, {KEY_a, KEY_s}, {KEY_DOWN, KEY_LEFT}},
    {"hat up left", HPadLayout::COMMON, {0, 0, 0, SDL_HAT_LEFTUP}, {KEY_a, KEY_w}, {KEY_UP, KEY_LEFT}},
    {"hat down right", HPadLayout::COMMON, {0, 0, 0, SDL_HAT_RIGHTDOWN}, {KEY_d, KEY_s}, {KEY_DOWN, KEY_RIGHT}},
    {"fire while steering", HPadLayout::STANDARD, {button(0), 0, -30000}, {KEY_w, KEY_LCTRL},
     {KEY_UP, KEY_RCTRL}},
};

TEST(PadKeys, EachLayoutHoldsItsPlayersKeys)
{
    for (const PadCase& c : PAD_CASES) {
        EXPECT_EQ(keysOf(padKeys(c.state, c.layout, WASD_KEYS)), c.left) << c.what;
        EXPECT_EQ(keysOf(padKeys(c.state, c.layout, ARROW_KEYS)), c.right) << c.what;
    }
}

// SDL started on its dummy video driver, with no pad: joystick events pushed into its queue
// reach the pads as a pad's would.
class PadEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override
    {
        pads.find();
        pads.layout = HPadLayout::COMMON;  // the layout of pads that send events
        drain();
    }

    void drain()
    {
        HEvent event;
        while (nextEvent(event)) {
        }
    }

    // The key events the game takes after pushing these, as "d13 u27" (down, up).
    std::string taken(std::vector<SDL_Event> pushed)
    {
        for (SDL_Event& event : pushed)
            EXPECT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
        std::string said;
        HEvent event;
        while (nextEvent(event)) {
            if (event.type == HEventType::KEY_DOWN || event.type == HEventType::KEY_UP)
                said += (said.empty() ? "" : " ") + std::string(event.type == HEventType::KEY_DOWN ? "d" : "u") +
                        std::to_string(event.key);
        }
        return said;
    }

    static SDL_Event buttonEvent(int pad, int number, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = static_cast<Uint8>(pad);
        event.jbutton.button = static_cast<Uint8>(number);
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }
    static SDL_Event axisEvent(int pad, int axis, int value)
    {
        SDL_Event event{};
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.which = static_cast<Uint8>(pad);
        event.jaxis.axis = static_cast<Uint8>(axis);
        event.jaxis.value = static_cast<Sint16>(value);
        return event;
    }
    static SDL_Event hatEvent(int pad, int value)
    {
        SDL_Event event{};
        event.type = SDL_JOYHATMOTION;
        event.jhat.which = static_cast<Uint8>(pad);
        event.jhat.value = static_cast<Uint8>(value);
        return event;
    }
    static SDL_Event keyEvent(int key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = static_cast<SDLKey>(key);
        return event;
    }

    HPads& pads = HPads::ofThisRun();
};

TEST_F(PadEvents, ButtonsAreKeysPressedAndLetGo)
{
    EXPECT_EQ(taken({buttonEvent(0, 7, true)}), "d13");
    EXPECT_TRUE(keysHeld()[KEY_RETURN]);
    EXPECT_EQ(taken({buttonEvent(0, 7, false), buttonEvent(1, 0, true)}), "u13 d305");
    EXPECT_FALSE(keysHeld()[KEY_RETURN]);
    EXPECT_TRUE(keysHeld()[KEY_RCTRL]);
    EXPECT_EQ(taken({buttonEvent(1, 0, false), buttonEvent(0, 1, true), buttonEvent(0, 1, false)}), "u305 d27 u27");
    EXPECT_EQ(taken({buttonEvent(1, 4, true), buttonEvent(1, 5, true), buttonEvent(1, 2, true)}), "d111 d112");
}

TEST_F(PadEvents, TheStickAndHatSteerTheirPadsShip)
{
    EXPECT_EQ(taken({axisEvent(1, 0, -20000)}), "d276");
    EXPECT_EQ(taken({axisEvent(1, 0, 20000)}), "u276 d275");
    EXPECT_EQ(taken({axisEvent(1, 0, 100), axisEvent(1, 1, 32767)}), "u275 d274");
    EXPECT_EQ(taken({axisEvent(1, 2, -32768)}), "") << "only the first stick steers";
    EXPECT_EQ(taken({hatEvent(0, SDL_HAT_LEFTUP)}), "d97 d119");
    EXPECT_EQ(taken({hatEvent(0, SDL_HAT_CENTERED)}), "u97 u119");
}

TEST_F(PadEvents, AKeyIsDownWhileAnythingHoldsIt)
{
    // Both pads hold Enter: the game sees one press, and one release when the last lets go.
    EXPECT_EQ(taken({buttonEvent(0, 7, true), buttonEvent(1, 7, true)}), "d13");
    EXPECT_EQ(taken({buttonEvent(0, 7, false)}), "");
    EXPECT_EQ(taken({buttonEvent(1, 7, false)}), "u13");
    // The keyboard's events for a key a pad holds are not the game's: the key stays down.
    EXPECT_EQ(taken({buttonEvent(0, 0, true), keyEvent(KEY_LCTRL, true), keyEvent(KEY_LCTRL, false)}), "d306");
    EXPECT_TRUE(keysHeld()[KEY_LCTRL]);
    EXPECT_EQ(taken({buttonEvent(0, 0, false), keyEvent(KEY_LCTRL, true)}), "u306 d306");
    EXPECT_EQ(taken({keyEvent(KEY_LCTRL, false)}), "u306");
}

TEST_F(PadEvents, OnlyTwoPadsPlay)
{
    EXPECT_EQ(taken({buttonEvent(2, 0, true), axisEvent(3, 0, 30000), buttonEvent(0, 31, true)}), "");
    EXPECT_EQ(taken({buttonEvent(0, 31, false), buttonEvent(0, 200, true)}), "");
}

TEST_F(PadEvents, PadsFoundAgainLetGoOfTheirKeys)
{
    EXPECT_EQ(taken({buttonEvent(0, 0, true), axisEvent(1, 1, -30000)}), "d306 d273");
    pads.find();
    EXPECT_EQ(taken({}), "u306 u273");
    EXPECT_FALSE(keysHeld()[KEY_LCTRL]);
    EXPECT_FALSE(keysHeld()[KEY_UP]);
}

}  // namespace
