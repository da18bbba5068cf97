// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hpads.h"

#include <cstdlib>

constexpr const char* GAME_CONTROLLERS = "SDL12COMPAT_USE_GAME_CONTROLLERS";
constexpr int STICK_DEAD_ZONE = 16384;  // half the stick's travel: less steers nothing
constexpr int BUTTON_BITS     = 32;     // HPadState::buttons; buttons beyond are not read

// The players of the pads, in the order the pads are found.
constexpr HPlayerKeys PAD_PLAYERS[HPads::PADS] = {WASD_KEYS, ARROW_KEYS};

// What a button holds: one of its player's keys (`move`), or a key of the menu (`key`).
struct HPadButton {
    int              button;
    HKey HPlayerKeys::*move;
    HKey             key;
};

// SDL 2's standard layout (its SDL_GameControllerButton numbers).
constexpr HPadButton STANDARD_BUTTONS[] = {
    {0, &HPlayerKeys::fire, KEY_UNKNOWN},   // A, the bottom face button
    {1, nullptr, KEY_ESCAPE},               // B, the right face button
    {6, nullptr, KEY_RETURN},               // Start
    {9, nullptr, KEY_o},                    // the left shoulder
    {10, nullptr, KEY_p},                   // the right shoulder
    {11, &HPlayerKeys::up, KEY_UNKNOWN},    // the cross
    {12, &HPlayerKeys::down, KEY_UNKNOWN},
    {13, &HPlayerKeys::left, KEY_UNKNOWN},
    {14, &HPlayerKeys::right, KEY_UNKNOWN},
};

// The pads' own numbers in the layout most pads share; their cross is a hat.
constexpr HPadButton COMMON_BUTTONS[] = {
    {0, &HPlayerKeys::fire, KEY_UNKNOWN},   // the bottom face button
    {1, nullptr, KEY_ESCAPE},               // the right face button
    {4, nullptr, KEY_o},                    // the left shoulder
    {5, nullptr, KEY_p},                    // the right shoulder
    {7, nullptr, KEY_RETURN},               // Start
};

template <size_t N>
static void holdButtons(const HPadButton (&buttons)[N], uint32_t down, const HPlayerKeys& player,
                        HKeySet& keys)
{
    for (const HPadButton& button : buttons)
        if (down & (uint32_t{1} << button.button))
            keys.set(button.move ? player.*button.move : button.key);
}

HKeySet padKeys(const HPadState& state, HPadLayout layout, const HPlayerKeys& player)
{
    HKeySet keys;
    if (layout == HPadLayout::STANDARD)
        holdButtons(STANDARD_BUTTONS, state.buttons, player, keys);
    else
        holdButtons(COMMON_BUTTONS, state.buttons, player, keys);
    if (state.y < -STICK_DEAD_ZONE || (state.hat & SDL_HAT_UP))
        keys.set(player.up);
    if (state.y > STICK_DEAD_ZONE || (state.hat & SDL_HAT_DOWN))
        keys.set(player.down);
    if (state.x < -STICK_DEAD_ZONE || (state.hat & SDL_HAT_LEFT))
        keys.set(player.left);
    if (state.x > STICK_DEAD_ZONE || (state.hat & SDL_HAT_RIGHT))
        keys.set(player.right);
    return keys;
}

// sdl12-compat calls itself 1.2.50 or later, and takes a number other than 0 for yes.
static bool standardLayoutGiven()
{
    const char* asked = std::getenv(GAME_CONTROLLERS);
    return SDL_Linked_Version()->patch >= 50 && asked && std::atoi(asked) != 0;
}

HPads& HPads::ofThisRun()
{
    static HPads pads;
    return pads;
}

void HPads::askStandardLayout()
{
    setenv(GAME_CONTROLLERS, "1", 0);
}

// What an open pad does now, as its library last read it.
static HPadState readPad(SDL_Joystick* stick)
{
    HPadState state;
    const int buttons = SDL_JoystickNumButtons(stick);
    for (int button = 0; button < buttons && button < BUTTON_BITS; button++)
        if (SDL_JoystickGetButton(stick, button))
            state.buttons |= uint32_t{1} << button;
    state.x = SDL_JoystickGetAxis(stick, 0);
    state.y = SDL_JoystickGetAxis(stick, 1);
    state.hat = SDL_JoystickNumHats(stick) > 0 ? SDL_JoystickGetHat(stick, 0) : SDL_HAT_CENTERED;
    return state;
}

void HPads::find()
{
    for (SDL_Joystick*& stick : sticks) {
        if (stick)
            SDL_JoystickClose(stick);
        stick = nullptr;
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) >= 0;
    if (started) {
        layout = standardLayoutGiven() ? HPadLayout::STANDARD : HPadLayout::COMMON;
        for (int pad = 0; pad < PADS && pad < SDL_NumJoysticks(); pad++)
            sticks[pad] = SDL_JoystickOpen(pad);
        SDL_JoystickEventState(SDL_ENABLE);
        SDL_JoystickUpdate();
    }
    // A key held through the search stays down: a button held from a duel into the menu must
    // not press it again there.
    for (int pad = 0; pad < PADS; pad++)
        change(pad, sticks[pad] ? readPad(sticks[pad]) : HPadState{});
}

bool HPads::take(const SDL_Event& sdl)
{
    const int pad = sdl.jbutton.which;  // the same place in every joystick event
    HPadState state = pad < PADS ? states[pad] : HPadState{};
    switch (sdl.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (sdl.jbutton.button < BUTTON_BITS) {
            const uint32_t bit = uint32_t{1} << sdl.jbutton.button;
            state.buttons = sdl.type == SDL_JOYBUTTONDOWN ? state.buttons | bit : state.buttons & ~bit;
        }
        break;
    case SDL_JOYAXISMOTION:
        if (sdl.jaxis.axis == 0)
            state.x = sdl.jaxis.value;
        if (sdl.jaxis.axis == 1)
            state.y = sdl.jaxis.value;
        break;
    case SDL_JOYHATMOTION:
        if (sdl.jhat.hat == 0)
            state.hat = sdl.jhat.value;
        break;
    case SDL_JOYBALLMOTION:
        return true;
    default:
        return false;
    }
    if (pad < PADS)
        change(pad, state);
    return true;
}

bool HPads::poll()
{
    if (layout != HPadLayout::STANDARD || (!sticks[0] && !sticks[1]))
        return false;
    SDL_JoystickUpdate();
    const size_t before = pending.size();
    for (int pad = 0; pad < PADS; pad++)
        if (sticks[pad])
            change(pad, readPad(sticks[pad]));
    return pending.size() != before;
}

bool HPads::nextKey(HEvent& event)
{
    if (pending.empty())
        return false;
    event = pending.front();
    pending.pop_front();
    return true;
}

bool HPads::holds(const HEvent& keyboard) const
{
    const bool isKey = keyboard.type == HEventType::KEY_DOWN || keyboard.type == HEventType::KEY_UP;
    return isKey && keyboard.key >= 0 && keyboard.key < KEY_COUNT && holders[keyboard.key] > 0;
}

const unsigned char* HPads::withKeyboard(const unsigned char* keyboard)
{
    if (keysHeldByPads == 0)
        return keyboard;
    for (int key = 0; key < KEY_COUNT; key++)
        merged[key] = keyboard[key] || holders[key] > 0;
    return merged;
}

// The pad's keys as the new state has them: those it lets go first, then those it presses.
void HPads::change(int pad, const HPadState& state)
{
    states[pad] = state;
    const HKeySet now = padKeys(state, layout, PAD_PLAYERS[pad]);
    const HKeySet letGo = held[pad] & ~now;
    const HKeySet pressed = now & ~held[pad];
    held[pad] = now;
    for (int key = 0; key < KEY_COUNT; key++)
        if (letGo[key])
            release(key);
    for (int key = 0; key < KEY_COUNT; key++)
        if (pressed[key])
            press(key);
}

void HPads::press(int key)
{
    keysHeldByPads++;
    if (holders[key]++ == 0 && !SDL_GetKeyState(nullptr)[key])
        pending.push_back({HEventType::KEY_DOWN, key});
}

void HPads::release(int key)
{
    keysHeldByPads--;
    if (--holders[key] == 0 && !SDL_GetKeyState(nullptr)[key])
        pending.push_back({HEventType::KEY_UP, key});
}
